// The AI device identifier, the Korean day and the remembered asked day.
#include "lib/ai/device.h"

#include <gtest/gtest.h>

#include "app/memory_env.h"

using namespace tivra;

namespace {
// Storage that keeps nothing.
struct ForgetfulStorage : Storage {
  std::optional<std::string> get(std::string_view) override { return std::nullopt; }
  void set(std::string_view, std::string_view) override {}
  void remove(std::string_view) override {}
};
}  // namespace

TEST(AiDevice, KoreanDay) {
  double day = 1'718'409'600'000;  // 2024-06-15 00:00 UTC
  EXPECT_EQ(kstDay(day + 14 * 3600000.0 + 59 * 60000.0), "2024-06-15");  // 14:59 UTC: still the same date
  EXPECT_EQ(kstDay(day + 15 * 3600000.0), "2024-06-16");                 // 15:00 UTC: already the next date
  EXPECT_EQ(kstDay(1'709'132'400'000), "2024-02-29");                     // a leap day at 00:00 in Korea
  EXPECT_EQ(kstDay(0), "1970-01-01");
  EXPECT_EQ(kstDay(-9 * 3600000.0 - 1), "1969-12-31");
}

TEST(AiDevice, Identifier) {
  SeededRandom random(7);
  MemoryStorage store;
  AiDevice device;
  std::string made = device.id(store, random);
  EXPECT_TRUE(isUuidV4(made));
  EXPECT_EQ(made[14], '4');
  EXPECT_EQ(*store.get(kAiDeviceKey), made);
  EXPECT_EQ(device.id(store, random), made);

  MemoryStorage upper;
  upper.set(kAiDeviceKey, "0A1B2C3D-0000-4ABC-9DEF-0123456789AB");
  EXPECT_EQ(device.id(upper, random), "0a1b2c3d-0000-4abc-9def-0123456789ab");
  EXPECT_EQ(*upper.get(kAiDeviceKey), "0A1B2C3D-0000-4ABC-9DEF-0123456789AB");  // not rewritten

  for (const char* bad : {"0a1b2c3d-0000-3abc-9def-0123456789ab", "0a1b2c3d-0000-4abc-cdef-0123456789ab", "x", ""}) {
    MemoryStorage s;
    s.set(kAiDeviceKey, bad);
    AiDevice d;
    std::string id = d.id(s, random);
    EXPECT_TRUE(isUuidV4(id)) << bad;
    EXPECT_EQ(*s.get(kAiDeviceKey), id) << bad;  // replaced
  }

  ForgetfulStorage none;
  AiDevice run;
  std::string first = run.id(none, random);
  EXPECT_EQ(run.id(none, random), first);  // this run's identifier until the page closes
}

TEST(AiDevice, AskedToday) {
  MemoryStorage store;
  AiDevice device;
  double t = 1'718'409'600'000 + 10 * 3600000.0;  // 19:00 in Korea
  EXPECT_FALSE(device.askedToday(store, t));
  device.markAsked(store, t);
  EXPECT_EQ(*store.get(kAiAskedKey), "2024-06-15");
  EXPECT_TRUE(device.askedToday(store, t + 4 * 3600000.0));
  EXPECT_FALSE(device.askedToday(store, t + 5 * 3600000.0));  // midnight in Korea

  ForgetfulStorage none;
  AiDevice run;
  run.markAsked(none, t);
  EXPECT_TRUE(run.askedToday(none, t));  // the memory of this run covers storage that cannot be written
}
