# fish completion for shapegrab: its switches; file names as usual
complete -c shapegrab -l help -d 'Show the usage text'
complete -c shapegrab -l version -d 'Show the version'
