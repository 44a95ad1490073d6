// The XML reader of the profile import: documents into element trees, path
// queries over them, and the process-wide document cache in front of the
// HTTP client.
#include "quillbex.hpp"

#include <cstring>

namespace
{
bool is_name_char(unsigned char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool is_white(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Names in a failure line: name characters only, but cut short.
std::string shown_name(const std::string& name)
{
  return printable(name);
}

// One pass over a document with one running index that never passes the
// end of the text.  The first rule broken prints its line and ends the pass.
struct reader_t
{
  const std::string& text;
  size_t at = 0;

  explicit reader_t(const std::string& t) : text(t) {}

  bool at_end() const { return at >= text.size(); }
  void skip(size_t count) { at = std::min(text.size(), at + count); }

  std::string parse_name()
  {
    size_t start = at;
    while (!at_end() && is_name_char((unsigned char)text[at]))
      at++;
    return text.substr(start, at - start);
  }

  // The children and text runs of an element, up to its closing tag (or the
  // end of the text, which ends every open element).
  bool create_children(xml_node_t& node, int depth)
  {
    for (;;)
    {
      while (!at_end() && is_white(text[at]))
        at++;
      if (at_end())
        return true;

      if (text[at] == '<' && at + 1 < text.size() && text[at + 1] == '/')
      {
        size_t tag = at;
        skip(2);
        std::string name = parse_name();
        if (name != node.name_str)
        {
          printf("Closing tag '%s' at index %zu does not close element (%s)\n",
                 shown_name(name).c_str(), tag, shown_name(node.name_str).c_str());
          return false;
        }
        skip(1);  // the ">" of a well-formed document, not looked at
        return true;
      }

      if (text[at] == '<')
      {
        skip(1);
        std::unique_ptr<xml_node_t> child = create_node(depth + 1, node);
        if (!child)
          return false;
        node.children.push_back(std::move(child));
        continue;
      }

      size_t next = text.find('<', at);
      if (next == std::string::npos)
        next = text.size();
      node.parameters.push_back({ ".", text.substr(at, next - at) });
      at = next;
    }
  }

  // One element, read from just after its "<".
  std::unique_ptr<xml_node_t> create_node(int depth, const xml_node_t& parent)
  {
    if (depth > xml_t::max_depth)
    {
      printf("Elements nest deeper than %d at index %zu (%s)\n", xml_t::max_depth, at,
             shown_name(parent.name_str).c_str());
      return nullptr;
    }
    // the declaration reads as an element named "xml"
    if (!at_end() && text[at] == '?')
      skip(1);
    std::string name = parse_name();
    if (name.empty())
    {
      printf("Element without a name at index %zu (%s)\n", at, shown_name(parent.name_str).c_str());
      return nullptr;
    }
    auto node = std::make_unique<xml_node_t>();
    node->name_str = name;

    for (;;)
    {
      if (at_end())
        return node;
      char c = text[at];
      if (c == ' ')
      {
        skip(1);
        std::string parm = parse_name();
        if (parm.empty())
          continue;
        if (at + 1 >= text.size() || text[at] != '=' || text[at + 1] != '"')
        {
          printf("Attribute '%s' at index %zu is not followed by =\" (%s)\n",
                 shown_name(parm).c_str(), at, shown_name(name).c_str());
          return nullptr;
        }
        skip(2);
        size_t quote = text.find('"', at);
        if (quote == std::string::npos)
        {
          printf("Attribute '%s' at index %zu runs to the end of the text (%s)\n",
                 shown_name(parm).c_str(), at, shown_name(name).c_str());
          return nullptr;
        }
        node->parameters.push_back({ parm, text.substr(at, quote - at) });
        at = quote + 1;
      }
      else if (c == '/' || c == '?')
      {
        skip(2);  // "/>" or "?>", the second character not looked at
        return node;
      }
      else if (c == '>')
      {
        skip(1);
        if (!create_children(*node, depth))
          return nullptr;
        return node;
      }
      else
      {
        printf("Unexpected character '%s' at index %zu (%s)\n",
               printable(std::string(1, c)).c_str(), at, shown_name(name).c_str());
        return nullptr;
      }
    }
  }
};

// The element a path's element pieces lead to and the parameter its last
// piece names; null when a piece finds nothing.
const xml_node_t* split_path(std::string& parm, const xml_node_t* node, const std::string& path)
{
  if (!node)
    return nullptr;
  if (path.find('/') == std::string::npos)
  {
    parm = path;
    return node;
  }
  std::vector<std::string> pieces;
  util_t::string_split(pieces, path, "/");
  if (pieces.empty())
    return nullptr;
  for (size_t i = 0; i + 1 < pieces.size() && node; i++)
    node = xml_t::get_node(node, pieces[i]);
  parm = pieces.back();
  return node;
}

const xml_parm_t* find_value(const xml_node_t* root, const std::string& path)
{
  std::string parm;
  const xml_node_t* node = split_path(parm, root, path);
  return node ? node->find_parm(parm) : nullptr;
}

// ---------------------------------------------------------------------------
// The document cache
// ---------------------------------------------------------------------------

// One address's outcome for the rest of the process: its tree, or why it
// has none.
struct xml_cache_t
{
  std::string url;
  std::unique_ptr<xml_node_t> root;
  bool malformed = false;
};

mutex_handle_t xml_mutex = nullptr;
std::vector<xml_cache_t> xml_cache;
}  // namespace

const xml_parm_t* xml_node_t::find_parm(const std::string& name) const
{
  for (const xml_parm_t& p : parameters)
    if (p.name_str == name)
      return &p;
  return nullptr;
}

std::unique_ptr<xml_node_t> xml_t::create(const std::string& text)
{
  auto root = std::make_unique<xml_node_t>();
  root->name_str = "root";
  reader_t reader(text);
  if (!reader.create_children(*root, 0))
  {
    fflush(stdout);
    return nullptr;
  }
  return root;
}

// The whole look-up, fetch and parse holds the document lock, so an address
// asked for by two threads at once is fetched once.
const xml_node_t* xml_t::download(const std::string& url, const std::string& confirmation,
                                  int throttle, const http_route_t& route, bool* malformed)
{
  mutex_guard_t guard(xml_mutex);
  for (const xml_cache_t& entry : xml_cache)
    if (entry.url == url)
    {
      if (malformed)
        *malformed = entry.malformed;
      return entry.root.get();
    }

  xml_cache_t entry;
  entry.url = url;
  bool parsed = true;
  std::string body;
  http_t::get(body, url, confirmation, throttle, route, [&](const std::string& page) {
    entry.root = create(page);
    parsed = entry.root != nullptr;
    return parsed;
  });
  entry.malformed = !parsed;
  if (malformed)
    *malformed = entry.malformed;
  xml_cache.push_back(std::move(entry));
  return xml_cache.back().root.get();
}

void xml_t::cache_clear()
{
  mutex_guard_t guard(xml_mutex);
  xml_cache.clear();
}

const xml_node_t* xml_t::get_node(const xml_node_t* root, const std::string& name)
{
  if (!root)
    return nullptr;
  if (name.empty() || root->name_str == name)
    return root;
  for (const auto& child : root->children)
    if (const xml_node_t* found = get_node(child.get(), name))
      return found;
  return nullptr;
}

int xml_t::get_nodes(std::vector<const xml_node_t*>& nodes, const xml_node_t* root,
                     const std::string& name)
{
  if (root)
  {
    if (name.empty() || root->name_str == name)
      nodes.push_back(root);
    else
      for (const auto& child : root->children)
        get_nodes(nodes, child.get(), name);
  }
  return (int)nodes.size();
}

bool xml_t::get_value(std::string& value, const xml_node_t* root, const std::string& path)
{
  const xml_parm_t* p = find_value(root, path);
  if (!p)
    return false;
  value = p->value_str;
  return true;
}

bool xml_t::get_value(int& value, const xml_node_t* root, const std::string& path)
{
  const xml_parm_t* p = find_value(root, path);
  if (!p)
    return false;
  value = parse_int(p->value_str);
  return true;
}

bool xml_t::get_value(double& value, const xml_node_t* root, const std::string& path)
{
  const xml_parm_t* p = find_value(root, path);
  if (!p)
    return false;
  value = parse_real(p->value_str);
  return true;
}

// For the debug trace: each element on a line with its parameters (text
// runs under the name "."), children indented by two more.
void xml_t::print(const xml_node_t* root, FILE* file, int indent)
{
  if (!root)
    return;
  fprintf(file, "%*s%s", indent, "", root->name_str.c_str());
  for (const xml_parm_t& p : root->parameters)
    fprintf(file, " %s=\"%s\"", p.name_str.c_str(), p.value_str.c_str());
  fprintf(file, "\n");
  for (const auto& child : root->children)
    print(child.get(), file, indent + 2);
}
