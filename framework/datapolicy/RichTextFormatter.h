#pragma once
// Markdown (as the back end may deliver legal texts) to the rich-text tags of
// the dialogs' labels: headings as size tags, lists as indents, quotes and
// code as highlighted margins, strong as bold, links as the dialogs' link
// tags. Text is escaped, so no Markdown source can open a tag of its own.
#include <functional>
#include <string>

namespace TarvellGames::Framework::Services::DataPolicy {

class RichTextFormatter {
 public:
  // Maps a link target to the target written (none: as it is).
  using LinkResolver = std::function<std::string(const std::string&)>;

  // Parses with settings of its own (nothing process-wide changes).
  static std::string Convert(const std::string& markdown, const LinkResolver& resolver = {});
};

}  // namespace TarvellGames::Framework::Services::DataPolicy
