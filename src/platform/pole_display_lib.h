#pragma once
// Our own stand-in for the pole display's port library: three plain calls
// over one serial port, 8 data bits, no parity, 1 stop bit, no flow control.
//   com_init(port, baud)  opens "COM<port>" (see platform/ports.h) at that
//                         speed; calling it again with the same port and
//                         speed keeps the open port, another port or speed
//                         reopens it.
//   com_send(bytes, len)  writes the bytes unchanged and waits until they are
//                         out; non-zero when every byte was written (a length
//                         of 0 on an open port counts as sent).
//   com_rest()            closes the port; a later com_init opens it again.
#include <cstdint>

void com_init(std::int32_t port, std::int32_t baud);
std::uint8_t com_send(const char* data, std::int32_t length);
void com_rest();
