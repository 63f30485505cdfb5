# Writes the resource script line that carries the compiled help file: cmake -DCHM=... -DRC=... -P
file(WRITE ${RC} "// The compiled manual, written out and opened by the help request.\n\"LUMENDRIFT.CHM\" 3000 \"${CHM}\"\n")
