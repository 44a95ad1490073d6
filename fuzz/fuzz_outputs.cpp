// The report and profile files: the input is an option file read after a
// mage has been created (as in the options target); two short fights run,
// then the text, HTML, wiki and XML reports and every player's profile are
// written into a scratch folder, whatever file names the options gave, and
// each profile is read back as an option file.
#include "fuzz_common.hpp"

#include <filesystem>

namespace
{
// A fresh folder to work in for one input, removed with all it holds when
// the input is done, so no file of one input is there for the next.
struct scratch_folder_t
{
  std::filesystem::path outer, folder;
  bool entered = false;
  scratch_folder_t()
  {
    outer = std::filesystem::current_path();
    folder = outer / "scratch";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    entered = std::filesystem::create_directory(folder, error) && chdir(folder.c_str()) == 0;
  }
  ~scratch_folder_t()
  {
    if (chdir(outer.c_str()) != 0)
      abort();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::string text;
  if (size == 0 || !fuzz::as_file(data, size, text))
    return 0;
  scratch_folder_t scratch;
  if (!scratch.entered)
    return 0;
  std::vector<std::string> profiles;
  try
  {
    fuzz::fuzz_sim_t f;
    sim_t& sim = f.sim;
    if (!fuzz::parse_tokens(sim, { "mage=Fuzz" }))
      return 0;
    fuzz::parse_file_text(sim, text);

    sim.html_file_str = "report.html";
    sim.wiki_file_str = "report.wiki";
    sim.xml_file_str = "report.xml";
    for (player_t* p = sim.player_list; p; p = p->next)
      if (!p->is_pet())
      {
        p->save_str = "profile" + std::to_string(profiles.size()) + ".quillbex";
        profiles.push_back(p->save_str);
      }
    // the sim closes it
    sim.output_file = fopen("report.txt", "w");
    if (!sim.output_file)
    {
      sim.output_file = stdout;
      return 0;
    }
    sim.scaling->calculate_scale_factors = 0;
    fuzz::bound_run(sim);
    sim.execute();
    report_t::print_suite(&sim);
  }
  catch (const run_stop_t&)
  {
  }
  for (const std::string& profile : profiles)
  {
    fuzz::fuzz_sim_t back;
    try
    {
      option_t::parse_token(&back.sim, profile);
    }
    catch (const run_stop_t&)
    {
    }
  }
  return 0;
}
