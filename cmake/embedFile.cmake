# Turns a binary file into a C source with a byte array and its exact length.
# Usage: cmake -DINPUT=file -DOUTPUT=file.c -DNAME=symbol -P embedFile.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}"
"/* Generated from ${NAME} data; do not edit. */\n"
"const unsigned char ${NAME}[${size}] = {\n${bytes}\n};\n"
"const int ${NAME}Size = ${size};\n")
