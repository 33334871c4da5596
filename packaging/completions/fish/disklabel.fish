# fish completion for disklabel: its switches; file names as usual
complete -c disklabel -l help -d 'Show the usage text'
complete -c disklabel -l version -d 'Show the version'
