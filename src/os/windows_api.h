// The Win32 API for the Windows platform layer, without the parts of windows.h that clash
// with standard C++ (min and max). windows.h also defines CreateFile as a macro: a file that
// includes this must not include text/file/text_file.h.
#ifndef BREVOR_OS_WINDOWS_API_H_
#define BREVOR_OS_WINDOWS_API_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif  // BREVOR_OS_WINDOWS_API_H_
