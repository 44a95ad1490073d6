// The condition language of the "if" option and its aliases.
#include "quillbex.hpp"

// The aliases are parsed with the condition language, which arrives in its
// own change; the text of "alias" is kept until then.
void alias_t::init_parse(sim_t*) {}
