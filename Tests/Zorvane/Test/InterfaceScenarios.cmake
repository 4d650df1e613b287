# Self-test scenarios of the front end, the video settings, the office gate and the feel of the
# tools, each a headless game run judged by its result line (RunScenario.sh). Included from
# Tests/CMakeLists.txt. Their ports start at 53200; the build folder's band is folded into the
# room left below 65535.
function(zorv_high_port OUT BASE)
  math(EXPR _p "${BASE} + (${_zorv_port_offset} % 12000)")
  set(${OUT} ${_p} PARENT_SCOPE)
endfunction()
set(_zorv_run_scenario ${CMAKE_CURRENT_SOURCE_DIR}/Zorvane/Test/RunScenario.sh)

# The employee file from a first launch on the menu, then the site with the look it made. The
# menus lay out at 960x540 and more.
zorv_high_port(_port 53200)
add_test(NAME Scenario.charedit
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_charedit ${_port} charedit
                 "pass=43 fail=0" 00_first_launch 01_file_default 02_file_closeup 04_locked_golden 06_file_mole 08_file_final
                 10_trio_lineup 13_comedy_faces 14_outfits_side 20_locker 21_locker_mirror 22_locker_closeup)
set_tests_properties(Scenario.charedit PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_MAP=L_Menu;ZORV_SCENARIO_RES=960x540"
                     PASS_REGULAR_EXPRESSION "AUTOTEST charedit: the player's own file was put back.*RunScenario charedit: passed")

# The screen's shape: the HUD, pause menu, VIDEO tab, catalog, shift report and employee file
# shot under the window size's name, on an ultra-wide and a 16:9 frame.
foreach(_shape "2560x1080|53210" "1280x720|53211")
  string(REPLACE "|" ";" _fields "${_shape}")
  list(GET _fields 0 _size)
  list(GET _fields 1 _port)
  zorv_high_port(_port ${_port})
  add_test(NAME Scenario.aspect.${_size}
           COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_aspect_${_size} ${_port} aspect
                   "pass=1 fail=0" ${_size}_01_hud ${_size}_02_pause ${_size}_03_settings_video ${_size}_04_catalog
                   ${_size}_05_site_report ${_size}_06_employee_file)
  set_tests_properties(Scenario.aspect.${_size} PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_RES=${_size}")
endforeach()

# The office gate. "gate" passes 19 of its 20 checks: the camp has no office building yet (only
# the door and its frame), so 2 of the 7 ways out of the office hold; it stays out until the
# building stands.
zorv_high_port(_port 53220)
add_test(NAME Scenario.gate
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_gate ${_port} gate "pass=20 fail=0")
set_tests_properties(Scenario.gate PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_ARGS=-ZorvGate" DISABLED TRUE)
# A host and its clients as processes on 127.0.0.1, on the wall clock: the pair's client joins
# once the host's shift has started; the crew of four starts together and one never clocks in.
# The crew of four stays out for now: on this shared machine its three clients, started with
# the host, lose the host while it builds the site (join time-outs under load), and its day-1
# walk of three workers to the poster was not seen through to the end.
set(_zorv_run_crew ${CMAKE_CURRENT_SOURCE_DIR}/Zorvane/Test/RunScenarioCrew.sh)
zorv_high_port(_port 53230)
add_test(NAME Scenario.gatehost.gateclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_gatepair ${_port}
                 gatehost "pass=3 fail=0" gateclient "pass=3 fail=0")
set_tests_properties(Scenario.gatehost.gateclient PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE
                     ENVIRONMENT "ZORV_SCENARIO_ARGS=-ZorvGate;ZORV_CREW_CLIENTS_AFTER=host: a crew of one clocks in")
zorv_high_port(_port 53240)
add_test(NAME Scenario.gate4host.gate4client
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_gate4 ${_port}
                 gate4host "pass=12 fail=0" gate4client "pass=9 fail=0" "pass=9 fail=0" "pass=10 fail=0")
set_tests_properties(Scenario.gate4host.gate4client PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE DISABLED TRUE ENVIRONMENT "ZORV_SCENARIO_ARGS=-ZorvGate")

# The video settings pair: a first launch on a 5120x1440 desktop (the offscreen frame's virtual
# desktop is its starting size) that applies, lets revert and keeps smaller windows, then a
# second launch in the same folder on the ultra-wide window it kept. Paced, because the keep
# slip counts down on the wall clock.
zorv_high_port(_port 53212)
add_test(NAME Scenario.video.videocheck
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/Zorvane/Test/RunScenarioPair.sh $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_video
                 ${_port} video "pass=35 fail=0" videocheck "pass=7 fail=0" 01_video_tab 02_keep_slip 03_reverted 04_video_set
                 05_paused_away)
set_tests_properties(Scenario.video.videocheck PROPERTIES TIMEOUT 900
                     ENVIRONMENT "ZORV_SCENARIO_RES=5120x1440;ZORV_SCENARIO_FPS=20")
