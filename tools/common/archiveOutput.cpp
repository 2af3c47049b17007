/*
 * Splits an archive member's path into checked parts, stopping at the first reason to refuse it.
 */
#include "archiveOutput.h"

bool memberPathParts(const std::string& path, std::vector<std::string>& parts, std::string& error)
{
    parts.clear();
    if (path.find('\0') != std::string::npos) {
        error = "its name holds a zero byte";
        return false;
    }
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        error = "is an absolute path";
        return false;
    }
    std::string part;
    for (size_t i = 0; i <= path.size(); i++) {
        if (i < path.size() && path[i] != '/' && path[i] != '\\') {
            part += path[i];
            continue;
        }
        // Tested on whole parts, so "..." is an ordinary name. After a refusal parts may hold
        // earlier ones: "a/../b" leaves "a".
        if (part == "..") {
            error = "its path goes up a folder (..)";
            return false;
        }
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    }
    if (parts.empty()) {
        error = "has no name";
        return false;
    }
    return true;
}
