// A store that cannot keep the player's progress used to cost one stderr line only: a player
// in the window played on and lost it all at quit. Now the window says so, once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/game_app.h"
#include "engine/platform/notice.h"
#include "engine/ui/ui_text.h"
#include "tests/platform/temp_dir.h"

namespace bf {
namespace {

using test::TempDir;

int Notices(const Scene& scene) {
  int n = 0;
  for (const auto& root : scene.roots())
    if (root->name == "Notice" && !root->IsDestroyed()) ++n;
  return n;
}

std::string NoticeText(const Scene& scene) {
  for (const auto& root : scene.roots())
    if (root->name == "Notice" && !root->IsDestroyed())
      if (GameObject* t = scene.Find("Notice/Card/Text"))
        if (auto* text = t->GetComponent<UIText>()) return text->text;
  return "";
}

TEST(SaveNotice, TheWindowSaysOnceThatProgressCannotBeKeptAndWhy) {
  struct Case {
    const char* name;
    void (*make)(const std::string& store);
    const char* why;
  } cases[] = {
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "store.db is a folder"},
      {"dangling link", [](const std::string& p) { ASSERT_EQ(symlink("/nowhere/store.db", p.c_str()), 0); },
       "store.db is a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make(dir / "store.db");
    AppContext ctx;
    testing::internal::CaptureStderr();
    ctx.store = std::make_unique<KeyValueStore>(dir / "store.db");
    Scene scene;
    TellSaveTroubleOnce(scene, ctx);
    scene.Tick(1.0f / 60);
    EXPECT_EQ(Notices(scene), 1);
    EXPECT_NE(NoticeText(scene).find(c.why), std::string::npos) << NoticeText(scene);
    // More failed saves, and the player closing it: still only the one.
    ctx.store->Set("k", "v");
    for (int i = 0; i < 5; ++i) scene.Tick(1.0f / 60);
    EXPECT_EQ(Notices(scene), 1);
    for (const auto& root : scene.roots())
      if (auto* n = root->GetComponent<Notice>()) n->Close();
    ctx.store->Set("k", "v");
    for (int i = 0; i < 5; ++i) scene.Tick(1.0f / 60);
    EXPECT_EQ(Notices(scene), 0);
    testing::internal::GetCapturedStderr();
  }
}

TEST(SaveNotice, AStoreThatWorksTellsNothing) {
  TempDir dir;
  AppContext ctx;
  ctx.store = std::make_unique<KeyValueStore>(dir / "store.db");
  Scene scene;
  TellSaveTroubleOnce(scene, ctx);
  ASSERT_TRUE(ctx.store->Set("k", "v"));
  for (int i = 0; i < 5; ++i) scene.Tick(1.0f / 60);
  EXPECT_EQ(Notices(scene), 0);
}

}  // namespace
}  // namespace bf
