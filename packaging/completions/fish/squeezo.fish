# fish completion for squeezo: its switches; file names as usual
complete -c squeezo -l help -d 'Show the usage text'
complete -c squeezo -l version -d 'Show the version'
complete -c squeezo -o r -d 'Raw data, no load address'
complete -c squeezo -o b -d 'Best packing'
complete -c squeezo -o x -d 'Second, stronger format'
