# fish completion for glint64-convert
set -l colours black white red cyan purple green blue yellow orange brown light-red dark-grey grey light-green light-blue light-grey 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15
complete -c glint64-convert -l mode -x -d 'C64 graphics mode' -a 'hires multicolour multicolour-interlaced fli fli-interlaced hires-cells multicolour-cells'
complete -c glint64-convert -l match -x -d 'How FLI chooses colours' -a 'classic perceptual'
complete -c glint64-convert -l palette -x -d 'RGB values of the C64 colours' -a 'glint pepto colodore'
complete -c glint64-convert -l dither -x -d Dither -a 'classic floyd-steinberg atkinson bayer4 bayer8 blue-noise none'
complete -c glint64-convert -l no-dither -d 'No dithering'
complete -c glint64-convert -l resize -x -d 'How to bring the picture to 320x200' -a 'fit crop stretch'
complete -c glint64-convert -l format -x -d 'Output file format' -a 'prg koala art'
complete -c glint64-convert -l preview -r -F -d 'Also write the converted picture'
complete -c glint64-convert -l exe -r -F -d 'Also write a self-displaying C64 program'
complete -c glint64-convert -l second -r -F -d 'Second file of fli-interlaced'
complete -c glint64-convert -l decode -r -F -d 'Read a C64 picture file back'
complete -c glint64-convert -l invert -d 'Invert the picture first'
complete -c glint64-convert -l optimise-border -d 'FLI: let the colours choose the border'
complete -c glint64-convert -l no-optimise-border -d 'FLI: use the --border colour'
complete -c glint64-convert -l border -x -d 'Border colour' -a "$colours"
complete -c glint64-convert -l background -x -d 'Background colour' -a "$colours"
complete -c glint64-convert -l picture -x -d 'Hires picture colour' -a "$colours"
complete -c glint64-convert -l multi01 -x -d 'Multicolour bit pair 01' -a "$colours"
complete -c glint64-convert -l multi10 -x -d 'Multicolour bit pair 10' -a "$colours"
complete -c glint64-convert -l multi11 -x -d 'Multicolour bit pair 11' -a "$colours"
complete -c glint64-convert -l saturation -x -d 'Saturation 0 to 400'
complete -c glint64-convert -l max-saturation -d 'Maximum saturation'
complete -c glint64-convert -l gamma -x -d 'Gamma 0.1 to 3.0'
complete -c glint64-convert -l contrast -x -d 'Contrast 0 to 100'
complete -c glint64-convert -l brightness -x -d 'Brightness 0 to 100'
complete -c glint64-convert -l help -d 'Show the options'
complete -c glint64-convert -l version -d 'Show the version'
