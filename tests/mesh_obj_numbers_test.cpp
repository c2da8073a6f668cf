// OBJ numbers read exactly as the C library's "%f" reads them: a table of ordinary and unusual
// spellings, each checked in the three places of a "v" line against sscanf on the same line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/Mesh.h"

using orv::Mesh;

namespace {

// What sscanf makes of the line: the values it assigned, zeros for the rest.
glm::vec3 cLibrary(const std::string& line) {
    char token[16] = {};
    float v[3] = {0.f, 0.f, 0.f};
    std::sscanf(line.c_str(), "%10s %f %f %f ", token, &v[0], &v[1], &v[2]);
    return {v[0], v[1], v[2]};
}

// The position the mesh reader takes from the line (through a face that uses it).
glm::vec3 meshReader(const std::string& line) {
    const std::string text = line + "\nvt 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n";
    Mesh mesh;
    testing::internal::CaptureStdout();
    const bool ok = mesh.readFrom(text.data(), text.size());
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << line;
    return ok && !mesh._vertices.empty() ? mesh._vertices[0] : glm::vec3(-12345.f);
}

bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(MeshObjNumbers, ReadAsTheCLibraryReadsThem) {
    const std::string zeros200(200, '0');
    const std::string digits200 = "3" + std::string(99, '1') + std::string(100, '7');
    const std::string cases[] = {
        // Ordinary decimals (the fast path).
        "0", "1", "-1", "+1", "12.5", "-0.0", ".5", "-.5", "5.", "1e3", "1E-3", "2.5e+2", "0.1", "0.3",
        "3.4028235e38", "1.17549435e-38", "123456789012345678", "0.000001", "16777217", "-7.0000005",
        // Rounding ties and long digit strings.
        "1.00000005960464477539062500000001", "0.100000001490116119384765625", digits200,
        "0." + zeros200 + "1e210", "1" + zeros200, "-" + zeros200 + "42", "0." + digits200,
        // Out of range and subnormal.
        "1e39", "-1e39", "1e-50", "1e-400", "1e99999", "1.4e-45", "7e-46", "1e-38",
        // Hexadecimal, signed or not.
        "0x1p3", "-0x1p3", "+0x10", "0X1.8P1", "0x.8p1", "-0x1P-149", "0x", "-0x", "0xg",
        // Exponents without digits, lone signs and points.
        "1e", "1e+", "1e-", "-1E", ".", "-", "+", "+-1", ".e1", "e5", "1.5e+x",
        // Infinity and NaN spellings.
        "inf", "-inf", "INF", "infinity", "-Infinity", "infin", "in", "nan", "-nan", "NaN", "nan(123)", "nan(",
        // Numbers glued to other text.
        "1,5", "2x", "7/8", "1e5x", "0.5abc", "12#3",
    };
    for (const std::string& c : cases) {
        const std::string lines[] = {"v " + c + " 7 8", "v 1 " + c + " 8", "v 1 2 " + c, "v\t" + c + "\t" + c + " " + c};
        for (const std::string& line : lines) {
            const glm::vec3 expected = cLibrary(line), got = meshReader(line);
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(sameFloat(got[i], expected[i])) << "line \"" << line << "\" value " << i << ": got " << got[i]
                                                             << ", the C library reads " << expected[i];
        }
    }
}

TEST(MeshObjNumbers, NormalsAndTextureCoordinatesUseTheSameReading) {
    const std::string text = "v 0 0 0\nvt 0x1p-1 1e\nvn -0x1p0 inf 1" + std::string(60, '0') + "e-60\nf 1/1/1 1/1/1 1/1/1\n";
    Mesh mesh;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mesh.readFrom(text.data(), text.size()));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mesh._uvs[0], glm::vec2(0.5f, 1.0f));
    EXPECT_EQ(mesh._normals[0].x, -1.0f);
    EXPECT_TRUE(std::isinf(mesh._normals[0].y));
    EXPECT_EQ(mesh._normals[0].z, 1.0f);
}

// Many generated plain decimals (the spellings with fast paths) against the C library, with the
// edges of those paths: 2^24 and the digits beyond, scales of ten around +-10, 18 and 19 digits,
// 4 and 5 exponent digits, leading zeros, signs.
TEST(MeshObjNumbers, GeneratedDecimalsReadAsTheCLibraryReadsThem) {
    std::vector<std::string> numbers = {"16777216", "16777217", "1677721.6", "16777.217", "-16777217e-10", "16777216e10",
                                        "16777216e-10", "1e10", "1e11", "1e-10", "1e-11", "9999999999", "0.0000000001",
                                        "123456789012345678", "1234567890123456789", "1e9999", "1e-9999", "1e10000",
                                        "000000000000000001.5", "-0", "+0.0e5", ".5e-3", "5.e3", "340282356779733661637539395458142568447",
                                        "3.4028235677973366e38", "3.4028236e38", "1.401298464324817e-45", "7.006492321624085e-46"};
    std::mt19937 rng(7);
    auto digits = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += char('0' + rng() % 10);
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string n = rng() % 3 == 0 ? "-" : (rng() % 8 == 0 ? "+" : "");
        const int whole = int(rng() % 12), fraction = int(rng() % 14);
        n += digits(whole);
        if (fraction > 0 || whole == 0 || rng() % 4 == 0) n += "." + digits(fraction == 0 && whole == 0 ? 1 : fraction);
        if (rng() % 3 == 0) n += std::string(rng() % 2 ? "e" : "E") + (rng() % 2 ? "-" : (rng() % 2 ? "+" : "")) + std::to_string(rng() % 45);
        numbers.push_back(n);
    }

    // One position per number, each used by a face so that it becomes a vertex in this order.
    std::string text = "vt 0 0\nvn 0 0 1\n";
    std::vector<std::string> lines;
    for (size_t i = 0; i < numbers.size(); ++i) {
        lines.push_back("v " + numbers[i] + " " + numbers[(i + 1) % numbers.size()] + "\t" + numbers[(i + 7) % numbers.size()]);
        text += lines.back() + (i % 5 == 0 ? "\r\n" : "\n");
    }
    for (size_t i = 1; i <= numbers.size(); ++i) {
        const std::string c = std::to_string(i) + "/1/1";
        text += "f " + c + " " + c + " " + c + "\n";
    }
    Mesh mesh;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mesh.readFrom(text.data(), text.size()));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(mesh._vertices.size(), lines.size());
    int wrong = 0;
    for (size_t i = 0; i < lines.size() && wrong < 10; ++i) {
        const glm::vec3 expected = cLibrary(lines[i]);
        for (int k = 0; k < 3; ++k) {
            if (sameFloat(mesh._vertices[i][k], expected[k])) continue;
            ++wrong;
            ADD_FAILURE() << "line \"" << lines[i] << "\" value " << k << ": got " << mesh._vertices[i][k]
                          << ", the C library reads " << expected[k];
        }
    }
}
