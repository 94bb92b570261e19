// Pictures in memory, PNG files and sprites made from textures.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/graphics/Graphics.h"
#include "platform/testing/EngineFixture.h"

using namespace Platform;

namespace {

using TextureTest = Testing::EngineFixture;

TEST_F(TextureTest, APngKeepsEveryPixelAndRowZeroIsTheBottom) {
  Texture2D texture(3, 2);
  texture.SetPixel32(0, 0, Color32(255, 0, 0, 255));    // bottom left
  texture.SetPixel32(2, 1, Color32(0, 0, 255, 128));    // top right, half transparent
  texture.SetPixel32(5, 5, Color32(9, 9, 9, 9));        // outside: ignored
  const std::string path = dataDir().str() + "/shot.png";
  ASSERT_TRUE(Png::WriteFile(texture, path));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Texture2D read(1, 1);
  ASSERT_TRUE(read.LoadImage(bytes));
  EXPECT_EQ(read.width(), 3);
  EXPECT_EQ(read.height(), 2);
  EXPECT_EQ(read.pixels(), texture.pixels());
  EXPECT_EQ(read.GetPixel32(0, 0), Color32(255, 0, 0, 255));

  bytes.resize(bytes.size() / 2);  // a cut file is refused and changes nothing
  EXPECT_FALSE(read.LoadImage(bytes));
  EXPECT_EQ(read.width(), 3);
  EXPECT_FALSE(Png::WriteFile(texture, dataDir().str() + "/missing/folder/x.png"));
}

// A file cut anywhere is refused, whichever step of the reading finds the cut
// (the header, the rows), the texture keeps its pixels and nothing of the
// reading is left behind.
TEST_F(TextureTest, APngCutAnywhereIsRefusedAndChangesNothing) {
  Texture2D texture(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) texture.SetPixel32(x, y, Color32(x * 6, y * 8, (x * y) % 256, 255));
  const std::vector<uint8_t> bytes = texture.EncodeToPNG();
  ASSERT_GT(bytes.size(), 100u);
  Texture2D read(2, 2);
  read.Fill(Color32(1, 2, 3, 4));
  const Texture2D before = read;
  for (const size_t length : {size_t{8}, size_t{20}, size_t{40}, bytes.size() / 2, bytes.size() - 20}) {
    SCOPED_TRACE(length);
    EXPECT_FALSE(read.LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(length))));
    EXPECT_EQ(read.width(), 2);
    EXPECT_EQ(read.pixels(), before.pixels());
  }
  ASSERT_TRUE(read.LoadImage(bytes));
  EXPECT_EQ(read.pixels(), texture.pixels());
}

TEST_F(TextureTest, ReadPixelsCopiesFromTheActiveTargetAndSpritesShowATextureRectangle) {
  auto target = std::make_shared<RenderTexture>(4, 4);
  target->texture().Fill(Color32(10, 20, 30, 255));
  RenderTexture::active() = target;
  Texture2D copy(3, 3, Texture2D::Format::RGB24);
  copy.ReadPixels(2, 2, 3, 3, 0, 0);  // only 2 x 2 lie inside the target
  RenderTexture::active() = nullptr;
  EXPECT_EQ(copy.GetPixel32(1, 1), Color32(10, 20, 30, 255));
  EXPECT_EQ(copy.GetPixel32(2, 2), Color32(0, 0, 0, 255));  // RGB: opaque black where nothing was read

  auto texture = std::make_shared<Texture2D>(64, 32);
  texture->name = "shot";
  auto sprite = Sprite::Create(texture, 0, 0, 64, 32, {0.5f, 0.5f}, 100);
  EXPECT_EQ(sprite->texture, texture);
  EXPECT_EQ(sprite->name, "shot");
  EXPECT_FLOAT_EQ(sprite->width, 64.0f);
}

}  // namespace
