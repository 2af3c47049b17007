/*
 * Builds paths under the compiled-in test data folder and reads files whole, in binary so no byte
 * is translated.
 */
#include "support/testPaths.h"

#include <fstream>
#include <iterator>

std::string testDataPath(const std::string& name)
{
    return std::string(YM_TEST_DATA_DIR) + "/" + name;
}

std::vector<ymu8> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<ymu8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
