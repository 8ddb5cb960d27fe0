/*
 * Checks how a byte buffer stores values and strings and how it behaves at its limits. Writes
 * append at the end while reads advance a separate cursor, which a failed value read leaves in
 * place. AdoptReadOnly makes the buffer read the caller's bytes until Reset.
 */
#include "engine/network/NetworkBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Tvr
{
namespace
{
std::vector<uint8_t> Bytes(const NetworkBuffer& buffer)
{
    return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Size());
}

TEST(NetworkBufferTest, StringsEmptyNullLongAndMalformed)
{
    NetworkBuffer buffer;
    buffer.WriteString(nullptr);
    buffer.WriteString("");
    // A string is a two-byte length, the text and a zero terminator, so null and empty both take
    // three zero bytes.
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
    const char* first = buffer.ReadString();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "");
    ASSERT_NE(buffer.ReadString(), nullptr);
    EXPECT_EQ(buffer.ReadString(), nullptr);

    const std::string longText(70000, 'x');
    buffer.Reset();
    buffer.WriteString(longText.c_str());
    // The length field has 16 bits, so 70000 characters are cut to 65535 and the whole takes 65538
    // bytes.
    ASSERT_EQ(buffer.Size(), 2u + 65535u + 1u);
    EXPECT_EQ(buffer.Data()[0], 0xFF);
    EXPECT_EQ(buffer.Data()[1], 0xFF);
    const char* truncated = buffer.ReadString();
    ASSERT_NE(truncated, nullptr);
    EXPECT_EQ(std::strlen(truncated), 65535u);

    // A missing terminator reads as null; a zero inside the text ends it early.
    const uint8_t unterminated[] = {3, 0, 'a', 'b', 'c', 'd'};
    buffer.AdoptReadOnly(unterminated, sizeof(unterminated));
    EXPECT_EQ(buffer.ReadString(), nullptr);
    const uint8_t inner[] = {3, 0, 'a', 0, 'c', 0};
    buffer.AdoptReadOnly(inner, sizeof(inner));
    EXPECT_STREQ(buffer.ReadString(), "a");
    // The declared length, not the early zero, decides how far the cursor moves: all six bytes are
    // used up.
    EXPECT_EQ(buffer.BytesRemaining(), 0u);
}

TEST(NetworkBufferTest, ReadsFailWithoutMovingAndWritesKeepTheCursor)
{
    NetworkBuffer buffer;
    const uint32_t value = 0x01020304;
    buffer.Write(value);
    uint16_t half = 0;
    ASSERT_TRUE(buffer.Read(half));
    // The low byte comes first, 04 03 02 01, so the first half reads 0x0304.
    EXPECT_EQ(half, 0x0304);
    uint32_t whole = 0;
    EXPECT_FALSE(buffer.Read(whole));
    EXPECT_EQ(buffer.ReadCursor(), 2u);
    buffer.Write(value);
    EXPECT_EQ(buffer.ReadCursor(), 2u);
    ASSERT_TRUE(buffer.Read(half));
    EXPECT_EQ(half, 0x0102);
    ASSERT_TRUE(buffer.Read(whole));
    EXPECT_EQ(whole, value);
    EXPECT_TRUE(buffer.ReadBytes(&whole, 0));
    EXPECT_FALSE(buffer.Skip(1));
    EXPECT_EQ(buffer.PeekBytes(1), nullptr);
}

TEST(NetworkBufferTest, ReadOnlyModeIgnoresWritesUntilReset)
{
    const uint8_t message[] = {1, 2, 3};
    NetworkBuffer buffer(16);
    buffer.WriteString("abc");
    buffer.AdoptReadOnly(message, sizeof(message));
    buffer.WriteString("more");
    // The equal address shows that the message is referenced, not copied, so it must outlive this
    // use.
    EXPECT_EQ(buffer.Data(), message);
    EXPECT_EQ(buffer.Size(), 3u);
    buffer.Reset();
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Data(), nullptr);
    buffer.Write(uint8_t{9});
    EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{9}));
}
} // namespace
} // namespace Tvr
