// PENROSTER_CHARSET: the one environment setting of the export files' character set.
#include "platform/host/text_charset.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace machine {

bool text_files_utf8() {
    const char* value = std::getenv("PENROSTER_CHARSET");
    if (!value) return false;
    std::string name;
    for (const char* p = value; *p; ++p)
        if (*p != '-' && *p != '_') name.push_back(static_cast<char>(std::toupper(*p)));
    return name == "UTF8";
}

}  // namespace machine
