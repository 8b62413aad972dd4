#pragma once
// The template tags of a page (a site page, a text of the formatted-text export) expanded through
// a table from tag name to a small named function of the page's context. A page type's table joins
// the entries every page of its writer knows with its own; an entry met first wins, so a page's own
// entry goes in front of a shared one of the same name.

#include "foundation/Tools.h"
#include "render/TemplateTags.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

template <class TContext>
struct TTagEntry {
  const char* Name;
  // A function of the context's type or of a base of it.
  std::function<std::string(TContext& context, const TTemplateAttributes& attributes)> Expand;
};

template <class TContext>
class TTagTable {
 public:
  using TEntries = std::vector<TTagEntry<TContext>>;

  TTagTable(std::initializer_list<TEntries> parts) {
    for (const TEntries& part : parts) entries_.insert(entries_.end(), part.begin(), part.end());
  }

  // The entry of the tag, its name compared without regard to case; none for an unknown tag.
  const TTagEntry<TContext>* Find(const std::string& name) const {
    for (const TTagEntry<TContext>& entry : entries_)
      if (SameTextNoCase(name, entry.Name)) return &entry;
    return nullptr;
  }

  // The tag's text; an unknown tag gives none.
  std::string Expand(const std::string& name, TContext& context, const TTemplateAttributes& attributes) const {
    const TTagEntry<TContext>* entry = Find(name);
    return entry ? entry->Expand(context, attributes) : std::string();
  }

 private:
  TEntries entries_;
};

// The text with each tag replaced by its expansion, from the first tag on; text that an expansion
// inserts is not searched again. A stop leaves the tags not reached yet as they stand.
template <class TContext>
std::string ExpandTags(std::string text, const TTagTable<TContext>& table, TContext& context,
                       const std::function<bool()>& stopped = {}) {
  TTemplateAttributes attributes;
  std::string name;
  int position = 1;
  while (!(stopped && stopped())) {
    attributes.clear();
    if (!NextTemplateTag(attributes, text, name, position)) break;
    const std::string expansion = table.Expand(name, context, attributes);
    text.insert(static_cast<size_t>(position - 1), expansion);
    position += static_cast<int>(expansion.size());
  }
  return text;
}
