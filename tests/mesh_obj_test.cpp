// The OBJ reader on text in memory (no GL): corner sharing, the accepted subset, the bounding
// box, the tangent frame, and the rejection of faces that would read outside the lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/Mesh.h"

using orv::Mesh;

namespace {

struct Parsed {
    bool ok;
    std::string out;
    Mesh mesh;
};

Parsed parse(const std::string& text) {
    Parsed p;
    testing::internal::CaptureStdout();
    p.ok = p.mesh.readFrom(text.data(), text.size());
    p.out = testing::internal::GetCapturedStdout();
    return p;
}

const char* kSquare =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 1\n";

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

TEST(MeshObj, SharedCornersGetOneVertexInFirstAppearanceOrder) {
    Parsed p = parse(std::string(kSquare) + "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 4/4/1\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.mesh._vertices.size(), 4u);
    EXPECT_EQ(p.mesh._indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(p.mesh._vertices[2], glm::vec3(1, 1, 0));
    EXPECT_EQ(p.mesh._uvs[3], glm::vec2(0, 1));
    ASSERT_EQ(p.mesh._normals.size(), 4u);
    ASSERT_EQ(p.mesh._tangents.size(), 4u);
    EXPECT_NE(p.out.find("Building bounding box...\n"), std::string::npos);
}

TEST(MeshObj, SamePositionWithAnotherNormalIsAnotherVertex) {
    Parsed p = parse(std::string(kSquare) + "vn 0 0 -1\nf 1/1/1 2/2/1 3/3/1\nf 1/1/2 3/3/1 2/2/1\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.mesh._vertices.size(), 4u);
    EXPECT_EQ(p.mesh._indices, (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(p.mesh._normals[3], glm::vec3(0, 0, -1));
}

TEST(MeshObj, QuadLinesGiveTheirFirstTriangleAndOtherLinesAreIgnored) {
    // Only the exact tokens v, vt, vn and f count: "vp", "vx", comments, groups are skipped, a
    // tab separates like a blank, CRLF endings and a last line without newline are read.
    Parsed p = parse(
        "# comment\r\no cube\r\ng side\r\ns 1\r\nusemtl x\r\nvp 5 5 5\r\nvx 7 7 7\r\n"
        "v\t0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\nvt 0 0\r\nvt 1 0\r\nvt 1 1\r\nvt 0 1\r\nvn 0 0 1\r\n"
        "   \r\n\r\nf 1/1/1 2/2/1 3/3/1 4/4/1");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.mesh._indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(p.mesh._vertices[0], glm::vec3(0, 0, 0));  // "vp"/"vx" added no positions
}

TEST(MeshObj, MalformedNumbersStayZero) {
    Parsed p = parse("v 1 x 3\nv 2\nvt 0.5\nvn 1e400 nan -0\nf 1/1/1 2/1/1 1/1/1\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.mesh._vertices[0], glm::vec3(1, 0, 0));  // parsing stops at the first bad value
    EXPECT_EQ(p.mesh._vertices[1], glm::vec3(2, 0, 0));
    EXPECT_EQ(p.mesh._uvs[0], glm::vec2(0.5f, 0));
    EXPECT_TRUE(std::isinf(p.mesh._normals[0].x));
    for (const glm::vec3& t : p.mesh._tangents) EXPECT_TRUE(finite(t));
}

TEST(MeshObj, FileWithoutFacesIsAnEmptyMeshWithABoxAtTheOrigin) {
    Parsed p = parse("v 1 2 3\nv 4 5 6\n");
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.mesh._indices.empty());
    EXPECT_TRUE(p.mesh._vertices.empty());
    for (const glm::vec3& corner : p.mesh._boundingBox) EXPECT_EQ(corner, glm::vec3(0));
}

TEST(MeshObj, BoxContainsTheOriginAndListsCornersByBits) {
    Parsed p = parse("v 1 2 3\nv 4 5 6\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nv 2 8 4\nf 1/1/1 2/2/1 3/3/1\n");
    ASSERT_TRUE(p.ok);
    const glm::vec3 lo(0, 0, 0), hi(4, 8, 6);  // all positive: the minimum corner is the origin
    for (int k = 0; k < 8; ++k) {
        glm::vec3 expected((k & 4) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 1) ? hi.z : lo.z);
        EXPECT_EQ(p.mesh._boundingBox[size_t(k)], expected) << "corner " << k;
    }
    EXPECT_EQ(p.mesh._boundingBox[1], glm::vec3(0, 0, 6));
}

// For a flat triangle whose texture mapping agrees with its normal, every corner's tangent is
// the direction in which v grows. The table covers the ordinary reference vector and the two
// normals (0, +-1, 0) that need the other one.
TEST(MeshObj, TangentFollowsTheTextureVDirection) {
    struct Case {
        glm::vec3 normal, uDir, vDir;
    };
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  // texture turned by 90 degrees
    };
    for (const Case& c : cases) {
        const glm::vec3 p0(0.2f, 0.1f, 0.3f), p1 = p0 + 2.f * c.uDir, p2 = p0 + 2.f * c.vDir;
        char text[512];
        std::snprintf(text, sizeof text, "v %g %g %g\nv %g %g %g\nv %g %g %g\nvt 0 0\nvt 1 0\nvt 0 1\nvn %g %g %g\nf 1/1/1 2/2/1 3/3/1\n",
                      p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, c.normal.x, c.normal.y, c.normal.z);
        Parsed p = parse(text);
        ASSERT_TRUE(p.ok);
        for (const glm::vec3& t : p.mesh._tangents) {
            EXPECT_NEAR(t.x, c.vDir.x, 1e-5) << "normal " << c.normal.x << "," << c.normal.y << "," << c.normal.z;
            EXPECT_NEAR(t.y, c.vDir.y, 1e-5);
            EXPECT_NEAR(t.z, c.vDir.z, 1e-5);
        }
    }
}

TEST(MeshObj, DegenerateTrianglesGiveFiniteUnitTangents) {
    const char* cases[] = {
        "v 0 0 0\nv 1 0 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 1/2/1 2/3/1\n",  // zero-length edge
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n",  // one texture point
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 0\nf 1/1/1 2/2/1 3/3/1\n",  // zero normal
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 2 0\nf 1/1/1 2/2/1 3/3/1\n",  // normal along +y, not unit
    };
    for (const char* text : cases) {
        Parsed p = parse(text);
        ASSERT_TRUE(p.ok);
        for (const glm::vec3& t : p.mesh._tangents) {
            EXPECT_TRUE(finite(t)) << text;
            EXPECT_NEAR(glm::length(t), 1.f, 1e-4) << text;
        }
    }
}

TEST(MeshObj, FacesOutsideTheAcceptedFormAreRejected) {
    const std::string head = std::string(kSquare);
    struct Case {
        const char* face;
        const char* message;
    };
    const Case cases[] = {
        {"f 1//1 2//1 3//1", "Error reading obj, needing v,vn,vt\n"},
        {"f 1 2 3", "Error reading obj, needing v,vn,vt\n"},
        {"f 1/1/1 2/2/1", "Error reading obj, needing v,vn,vt\n"},
        {"f 1/1 2/2 3/3", "Error reading obj, needing v,vn,vt\n"},
        {"f 0/1/1 2/2/1 3/3/1", "face index out of range in line 10: 0/1/1"},
        {"f 1/1/1 -1/-1/-1 3/3/1", "face index out of range in line 10: -1/-1/-1"},
        {"f 1/1/1 2/2/1 5/3/1", "face index out of range in line 10: 5/3/1"},
        {"f 1/1/1 2/5/1 3/3/1", "face index out of range"},
        {"f 1/1/1 2/2/2 3/3/1", "face index out of range"},
        {"f 1/1/1 2/2/1 99999999999999999999/3/1", "face index out of range"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(head + c.face + "\n");
        EXPECT_FALSE(p.ok) << c.face;
        EXPECT_NE(p.out.find(c.message), std::string::npos) << c.face << " printed: " << p.out;
    }
    // An index refers only to elements read before the face line.
    Parsed late = parse("f 1/1/1 2/2/1 3/3/1\n" + head);
    EXPECT_FALSE(late.ok);
    EXPECT_NE(late.out.find("face index out of range in line 1"), std::string::npos);
}

// Face indices are read as "%d" reads them, whatever their length, sign or leading zeros, also
// in the last bytes of the text (a last line with and without its newline).
TEST(MeshObj, IndicesOfEveryLengthReadAsPercentD) {
    const std::string head = std::string(kSquare);
    struct Case {
        const char* spelled;
        const char* read;
    };
    const Case cases[] = {
        {"5", "5"},           {"56", "56"},             {"1234567", "1234567"},     {"12345678", "12345678"},
        {"123456789", "123456789"}, {"0012345", "12345"}, {"00000009", "9"},         {"+99", "99"},
        {"-0000007", "-7"},   {"987654321012", "987654321012"}, {"-12345678901", "-12345678901"},
        {"7/", "7"},
    };
    for (const Case& c : cases) {
        for (const char* end : {"\n", " \n", ""}) {
            Parsed p = parse(head + "f 1/1/1 2/2/1 " + c.spelled + "/3/1" + end);
            const std::string expected = std::string("face index out of range in line 10: ") + c.read + "/3/1 (";
            if (std::string(c.spelled) == "7/") {
                // "7//3/1": the texture index is missing.
                EXPECT_NE(p.out.find("needing v,vn,vt"), std::string::npos) << p.out;
                continue;
            }
            EXPECT_FALSE(p.ok) << c.spelled;
            EXPECT_NE(p.out.find(expected), std::string::npos) << c.spelled << " printed: " << p.out;
        }
    }
    // In range, the same spellings name the same vertices.
    for (const char* end : {"\n", ""}) {
        Parsed p = parse(head + "f 0000001/+1/00000001 +000002/2/1 00000000003/3/1" + end);
        ASSERT_TRUE(p.ok) << p.out;
        EXPECT_EQ(p.mesh._vertices, (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    }
}
