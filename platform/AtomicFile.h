#pragma once
// Whole-file writes that a crash cannot leave half done, and keeping a damaged
// file aside instead of overwriting it.
#include <filesystem>
#include <optional>
#include <string>

namespace Platform {

// Writes `content` to a temporary file beside `path`, flushes it to the disk and
// renames it over `path` (creating the folder when needed). On failure returns
// false with the reason in `error`, and `path` is untouched.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& content, std::string& error);

// Renames `path` to `path` + ".damaged" (or ".damaged-2", ... when that is
// taken) and returns the new name; nothing when it could not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path);

}  // namespace Platform
