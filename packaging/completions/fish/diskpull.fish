# fish completion for diskpull: its switches; file names as usual
complete -c diskpull -l help -d 'Show the usage text'
complete -c diskpull -l version -d 'Show the version'
complete -c diskpull -o h -d 'Leave out the load address'
