#include "support/golden.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

bool golden_update() {
    const char* value = std::getenv("PENROSTER_UPDATE_GOLDEN");
    return value && std::strcmp(value, "1") == 0;
}

std::string golden_path(const std::string& relative) {
    // The tests run from the build tree: the checkout is named by PENROSTER_SOURCE_DIR (CTest
    // and scripts/test.sh set it), else the path this file was compiled from tells it.
    const char* source = std::getenv("PENROSTER_SOURCE_DIR");
    std::string top = source ? source : "";
    if (top.empty()) {
        const std::string here = __FILE__;  // .../tests/support/golden.cpp
        top = here.substr(0, here.rfind("/tests/"));
    }
    return top + "/tests/" + relative;
}

std::string golden_file(const std::string& relative, const std::string& produced) {
    const std::string path = golden_path(relative);
    if (golden_update()) {
        mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << produced;
        return produced;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
