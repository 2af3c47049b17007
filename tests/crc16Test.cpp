// The archive CRC-16: the tables eight bytes at a time and the folding of 64-byte groups (where
// the processor multiplies without carries) must give what one byte at a time gives.
#include <gtest/gtest.h>

#include <vector>

#include "lh5/crc16.h"
#include "support/randomBytes.h"

using namespace ym;

TEST(Crc16, KnownValues)
{
    const ymu8 text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ym::crc16(text, 9), 0xBB3D); // the check value of this CRC
    EXPECT_EQ(ym::crc16(text, 0), 0);
    EXPECT_EQ(ym::crc16(text, 0, 0x1234), 0x1234);
}

TEST(Crc16, WholeBlocksAgreeWithByteByByte)
{
    std::vector<ymu8> data(300000);
    fillRandomBytes(data, 12345);
    for (ymu32 length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 255u, 256u, 257u, 263u, 272u,
                         319u, 320u, 999u, 1000u, 4096u, 10001u, 245853u, 300000u}) {
        ymu16 bytewise = 0x5A5A;
        for (ymu32 i = 0; i < length; i++)
            bytewise = ym::crc16(&data[i], 1, bytewise);
        EXPECT_EQ(ym::crc16(data.data(), length, 0x5A5A), bytewise) << length;
        // Split anywhere, continued: the same.
        ymu16 split = ym::crc16(data.data(), length / 3, 0x5A5A);
        EXPECT_EQ(ym::crc16(data.data() + length / 3, length - length / 3, split), bytewise) << length;
    }
}
