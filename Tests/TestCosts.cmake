# Which rows ctest starts first. A build folder's own runs leave each row's time in
# Testing/Temporary/CTestCostData.txt, and ctest starts the longest rows first from then on; a
# clean clone (CI) has no times yet and would start the rows in the order they were added, so
# a long game run added late could start last and run on alone at the end. Each long row's
# seconds here (as measured at -j12 on a busy 15-core machine) stand in for those times until
# the folder has its own, which replace them. Rows missing here are short; a row listed here
# that no longer exists is passed over.
set(_zorv_row_costs
  "Scenario.soakhost.soakclient|200" "Scenario.savehitch|117" "Scenario.video.videocheck|92" "Scenario.procmphost.procmpclient|76"
  "Scenario.storeshots|72" "Scenario.clicks|61" "Scenario.critters3|60" "Game.Offscreen.HUDCatalog|58"
  "Scenario.charedit|56" "Scenario.pt1props|56" "Scenario.anim|53" "Scenario.pt1pose|53" "Scenario.tools|49"
  "Scenario.mphost.mpclient|49" "Game.Offscreen.HUDJournal|45" "Game.Offscreen.SaveThumbnail|44"
  "Scenario.hoistmphost.hoistmpclient|43" "Scenario.haulmphost.haulmpclient|40"
  "Scenario.story.storycheck|38" "Scenario.gate4host.gate4client|38" "Scenario.fieldnotesample|38"
  "Scenario.menuquiet|38" "Scenario.fieldnote.fieldnotecheck|37" "Scenario.comedy.comedycheck|37"
  "Scenario.signs|37" "Net.HostSoakTwoProcess|36" "Online.JoinTwoProcess|36" "Scenario.core.loadcheck|36"
  "Scenario.aspect.2560x1080|34" "Scenario.fieldnotemenu.crashsend|33" "Scenario.frankie|32"
  "Scenario.slapstick|31" "Scenario.gatehost.gateclient|30" "Scenario.railmphost.railmpclient|30"
  "Scenario.ui|30" "Scenario.worldgen.worldgencheck|29" "Scenario.polish|29" "Scenario.depth.slots|28"
  "Scenario.progression.progressioncheck|28" "Scenario.shiftmphost.shiftmpclient|28" "Scenario.setpieces|27"
  "Scenario.cloth|27" "Scenario.aspect.1280x720|26" "Scenario.railslope.railslopecheck|26" "Scenario.menu|26"
  "Game.NullRhi.SiteRestart|25" "Scenario.nosuch|24" "Scenario.blastmphost.blastmpclient|24" "Game.Offscreen.ExitAfterFrames|22" "Scenario.saves|22"
  "Scenario.showcase|22" "Scenario.beltsmphost.beltsmpclient|22" "Scenario.balance.balancecheck|21"
  "Net.TwoProcess|20" "Scenario.groundwork|20" "Scenario.pt1feel.wind|20" "Scenario.physprops|20"
  "Scenario.campv2|20" "Scenario.haulcart.haulcartcheck|20" "Scenario.lanjoin|19" "Scenario.daynight|19"
  "Scenario.digdown|19" "Scenario.pt1ui|19" "Terrain.TwoProcess.Players1|18" "Terrain.TwoProcess.Players3|18"
  "Scenario.processing.processingcheck|18" "Scenario.belts.beltscheck|18"
  "Scenario.haul|18" "Scenario.railplan.railplancheck|17" "Scenario.gate|17" "Scenario.pt1feel.dent|17"
  "Scenario.beltplan.beltplancheck|17" "Scenario.pt1feel|16" "Scenario.machines|16" "Scenario.pt1river|16"
  "Scenario.steammenu|15" "Scenario.online|15" "Scenario.deep|15" "Scenario.vpersist.vpersistcheck|15")
foreach(_row ${_zorv_row_costs})
  string(REPLACE "|" ";" _fields "${_row}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _cost)
  if(TEST ${_name})
    set_tests_properties(${_name} PROPERTIES COST ${_cost})
  endif()
endforeach()
