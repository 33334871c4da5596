# fish completion for hdrstrip: its switches; file names as usual
complete -c hdrstrip -l help -d 'Show the usage text'
complete -c hdrstrip -l version -d 'Show the version'
