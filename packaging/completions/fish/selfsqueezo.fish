# fish completion for selfsqueezo: its switches; file names as usual
complete -c selfsqueezo -l help -d 'Show the usage text'
complete -c selfsqueezo -l version -d 'Show the version'
complete -c selfsqueezo -o b -d 'Best packing'
complete -c selfsqueezo -o x -d 'Second, stronger format'
