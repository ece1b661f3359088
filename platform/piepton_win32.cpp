/*
 * Sounds the default beep by forwarding to the Windows function of the same name.
 */
#include "platform/piepton.h"

#include <windows.h>

namespace plattform {

void MessageBeep() { ::MessageBeep(MB_OK); }

}  // namespace plattform
