# Writes the bundled page runtime as a C array: cmake -DIN=... -DOUT=... -P embed.cmake
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUT} "extern \"C\" const char kiv_ui_page_bundle[] = {${body}0};\nextern \"C\" const unsigned long kiv_ui_page_bundle_size = ${size};\n")
