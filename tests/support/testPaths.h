// Where the test programs find the repository's test data and build outputs.
#ifndef YM_TESTS_SUPPORT_TEST_PATHS_H
#define YM_TESTS_SUPPORT_TEST_PATHS_H

#include <string>
#include <vector>

#include "ymTypes.h"

std::string testDataPath(const std::string& name);
std::vector<ymu8> readFileBytes(const std::string& path);

#endif
