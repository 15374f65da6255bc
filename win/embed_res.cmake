# cmake -DIN=file.res -DOUT=file.cpp -P embed_res.cmake: writes a C++ source that holds the
# bytes of IN and makes them the module's resources at start-up.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
set(body "")
set(i 0)
while(i LESS n)
  string(SUBSTRING "${hex}" ${i} 64 chunk)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," chunk "${chunk}")
  string(APPEND body "    ${chunk}\n")
  math(EXPR i "${i} + 64")
endwhile()
string(CONCAT text
  "// Generated from ${IN} by win/embed_res.cmake.\n"
  "#include \"win/res.h\"\n\n"
  "namespace {\n"
  "const std::uint8_t image[] = {\n${body}};\n"
  "const win::res::Embedded embedded{image};\n"
  "} // namespace\n")
file(WRITE ${OUT} "${text}")
