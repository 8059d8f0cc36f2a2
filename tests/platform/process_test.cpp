#include "platform/process.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace ostrevane::platform {
namespace {

// Sets the process's environment variable `name` to `value` (UTF-8).
void set_variable(const char* name, const std::string& value) {
#ifdef _WIN32
  const auto widen = [](const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                              static_cast<int>(wide.size()))));
    return wide;
  };
  ASSERT_TRUE(::SetEnvironmentVariableW(widen(name).c_str(), widen(value).c_str()));
#else
  ASSERT_EQ(::setenv(name, value.c_str(), 1), 0);
#endif
}

void unset_variable(const char* name) {
#ifdef _WIN32
  ASSERT_TRUE(
      ::SetEnvironmentVariableW(std::wstring(name, name + std::strlen(name)).c_str(), nullptr));
#else
  ASSERT_EQ(::unsetenv(name), 0);
#endif
}

TEST(EnvironmentVariable, UnsetEmptyAndOutsideAscii) {
  constexpr const char* kName = "OSTREVANE_PLATFORM_TEST_VARIABLE";
  unset_variable(kName);
  EXPECT_EQ(environment_variable(kName), std::nullopt);
  set_variable(kName, "");
  EXPECT_EQ(environment_variable(kName), std::string());
  // Longer than any first guess of a buffer, and outside ASCII.
  const std::string value = std::string(300, 'v') +
                            "/gr\xC3\xBC\xC3\x9F"
                            "e/\xE6\x97\xA5.dat";
  set_variable(kName, value);
  EXPECT_EQ(environment_variable(kName), value);
  unset_variable(kName);
  EXPECT_EQ(environment_variable(kName), std::nullopt);
}

TEST(Arguments, AreTheProcesssAsUtf8) {
#ifdef _WIN32
  // From the process's command line, whatever main was given: for this test program's ASCII
  // arguments, the same split as the C library's.
  char fake[] = "ignored";
  char* fake_argv[] = {fake, nullptr};
  Arguments arguments(1, fake_argv);
  const std::vector<std::string> expected(__argv, __argv + __argc);
#else
  // As main received them, byte for byte, whether UTF-8 or not.
  std::vector<std::string> expected = {"tool", "two words", "", "\xFF\xFE", "gr\xC3\xBC\xC3\x9F"};
  std::vector<char*> argv;
  for (std::string& s : expected) argv.push_back(s.data());
  argv.push_back(nullptr);
  Arguments arguments(static_cast<int>(expected.size()), argv.data());
#endif
  ASSERT_EQ(arguments.count(), static_cast<int>(expected.size()));
  for (int i = 0; i < arguments.count(); ++i) {
    EXPECT_EQ(arguments.values()[i], expected[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(arguments.values()[arguments.count()], nullptr);
}

TEST(ExecutablePath, IsThisTestProgramsAbsolutePath) {
  const SystemResult<std::string> path = executable_path();
  ASSERT_TRUE(path) << path.error().message();
  const std::filesystem::path program = path_from_utf8(*path);
  EXPECT_TRUE(program.is_absolute()) << *path;
  EXPECT_EQ(program.stem(), "platform_tests") << *path;
  EXPECT_TRUE(std::filesystem::is_regular_file(program)) << *path;
  // Symbolic links resolved: the path the system itself would call the program's own.
  EXPECT_EQ(std::filesystem::canonical(program), program) << *path;
}

}  // namespace
}  // namespace ostrevane::platform
