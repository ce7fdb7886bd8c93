# cmake -DIN=FILE -DOUT=FILE -P crlf.cmake: OUT is IN with CR LF line ends, which every
# Windows editor shows as lines. An empty IN is an error: a text that was not made.
file(READ "${IN}" text)
if(text STREQUAL "")
  message(FATAL_ERROR "${IN} is empty")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
