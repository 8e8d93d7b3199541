// Stands in for the cmark-gfm command line where it is not installed: the
// same library, the same steps (read the file, parse it with the given
// extensions, render HTML to standard output) and the same options for
// what the export uses: --unsafe, --footnotes and -e EXTENSION.

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  cmark_gfm_core_extensions_ensure_registered();
  int options = CMARK_OPT_DEFAULT;
  std::vector<cmark_syntax_extension*> extensions;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--unsafe") options |= CMARK_OPT_UNSAFE;
    else if (arg == "--footnotes") options |= CMARK_OPT_FOOTNOTES;
    else if (arg == "-e" && i + 1 < argc) extensions.push_back(cmark_find_syntax_extension(argv[++i]));
    else path = argv[i];
  }
  if (!path) {
    std::fprintf(stderr, "usage: %s [--unsafe] [--footnotes] [-e EXTENSION]... FILE\n", argv[0]);
    return 2;
  }
  cmark_parser* parser = cmark_parser_new(options);
  for (auto* extension : extensions) {
    if (!extension) return 2;
    cmark_parser_attach_syntax_extension(parser, extension);
  }
  FILE* file = std::fopen(path, "rb");
  if (!file) return 1;
  char buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) cmark_parser_feed(parser, buffer, got);
  std::fclose(file);
  cmark_node* document = cmark_parser_finish(parser);
  char* html = cmark_render_html(document, options, cmark_parser_get_syntax_extensions(parser));
  std::fputs(html, stdout);
  std::free(html);
  cmark_node_free(document);
  cmark_parser_free(parser);
  return 0;
}
