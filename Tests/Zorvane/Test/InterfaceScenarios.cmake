# Self-test scenarios of the front end, the video settings, the office gate and the feel of the
# tools, each a headless game run judged by its result line (RunScenario.sh). Included from
# Tests/CMakeLists.txt. Their bases start at 53200 and are moved above the kernel's ephemeral
# range (61000 and up); the build folder's band is folded into the room left below 65535.
function(zorv_high_port OUT BASE)
  math(EXPR _band "(${_zorv_port_offset} + 13500) % 3700")
  if(_band LESS 0)
    math(EXPR _band "${_band} + 3700")
  endif()
  math(EXPR _p "${BASE} + 7800 + ${_band}")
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
                   "pass=3 fail=0" ${_size}_01_hud ${_size}_02_pause ${_size}_03_settings_video ${_size}_04_catalog
                   ${_size}_05_site_report ${_size}_06_employee_file)
  set_tests_properties(Scenario.aspect.${_size} PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_RES=${_size}")
endforeach()

# The HUD at its longest on a 16:9 window: the first shift's soil delivery leads the work orders
# and the worker drives a dumper holding 600 L of soil; every text of the work orders and of the
# vehicle panel is drawn whole.
zorv_high_port(_port 53290)
add_test(NAME Scenario.vehiclehud
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_vehiclehud ${_port} vehiclehud
                 "pass=4 fail=0" long_texts)
set_tests_properties(Scenario.vehiclehud PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_RES=1280x720")

# The office gate: the crew starts the day shut in the site office until everyone has clocked
# in at the poster, and nobody leaves another way.
zorv_high_port(_port 53220)
add_test(NAME Scenario.gate
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_gate ${_port} gate "pass=20 fail=0")
set_tests_properties(Scenario.gate PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_ARGS=-ZorvGate")
# A host and its clients as processes on 127.0.0.1, on the wall clock: the pair's client joins
# once the host's shift has started; the crew of four starts together and one never clocks in.
# Each crew has its site's port and the LAN beacon's on the next one, and takes a crew's share
# of ctest's job slots (ZORV_CREW_SLOTS), so processes paced to the wall clock keep room beside
# the other tests. Every process waits
# for the others up to 400 s (RunScenarioCrew.sh), which raises its run's time-out to 460 s; the
# crew of four's own waits add up to 473 s (arrival 240, the fallback day 110, the night 60, the
# second day 60, the end 3), so it waits 440 s and a miss is named by its check, not cut short.
set(_zorv_run_crew ${CMAKE_CURRENT_SOURCE_DIR}/Zorvane/Test/RunScenarioCrew.sh)
zorv_high_port(_port 53230)
add_test(NAME Scenario.gatehost.gateclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_gatepair ${_port}
                 gatehost "pass=3 fail=0" gateclient "pass=3 fail=0")
set_tests_properties(Scenario.gatehost.gateclient PROPERTIES TIMEOUT 900 PROCESSORS ${ZORV_CREW_SLOTS}
                     ENVIRONMENT "ZORV_SCENARIO_ARGS=-ZorvGate;ZORV_CREW_CLIENTS_AFTER=host: a crew of one clocks in;ZORV_CREW_CLIENTS_DELAY=5")
zorv_high_port(_port 53240)
add_test(NAME Scenario.gate4host.gate4client
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_gate4 ${_port}
                 gate4host "pass=12 fail=0" gate4client "pass=9 fail=0" "pass=9 fail=0" "pass=10 fail=0")
set_tests_properties(Scenario.gate4host.gate4client PROPERTIES TIMEOUT 900 PROCESSORS ${ZORV_CREW_SLOTS}
                     ENVIRONMENT "ZORV_SCENARIO_ARGS=-ZorvGate;ZORV_CREW_WAIT=440")
# A joined player's own screen: the client's machine makes the site's HUD for its controller,
# draws the top bar and the hotbar, and Escape opens and closes its pause menu; the host keeps
# no HUD for the joiner. The client starts once the host's site listens.
zorv_high_port(_port 53250)
add_test(NAME Scenario.hudhost.hudclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_hudpair ${_port}
                 hudhost "pass=2 fail=0" hudclient "pass=4 fail=0")
set_tests_properties(Scenario.hudhost.hudclient PROPERTIES TIMEOUT 600 PROCESSORS ${ZORV_CREW_SLOTS} ENVIRONMENT "ZORV_CREW_WAIT=180")
# Laid track and a mine cart on a joined client's machine: the track arrives with its pieces, the
# cart stands on it, and the host's push rolls it along the track there too.
zorv_high_port(_port 53260)
add_test(NAME Scenario.railmphost.railmpclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_railpair ${_port}
                 railmphost "pass=2 fail=0" railmpclient "pass=4 fail=0")
set_tests_properties(Scenario.railmphost.railmpclient PROPERTIES TIMEOUT 600 PROCESSORS ${ZORV_CREW_SLOTS} ENVIRONMENT "ZORV_CREW_WAIT=180")
# A real blast on a joined client's machine: the host lights a stick of dynamite on bare ground
# once the client has seen it lying there; the client finds air where it lay in its own terrain
# and, with every edit in, the host's ground hash ("BLASTHASH").
zorv_high_port(_port 53266)
add_test(NAME Scenario.blastmphost.blastmpclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_blastpair ${_port}
                 blastmphost "pass=3 fail=0" blastmpclient "pass=4 fail=0")
set_tests_properties(Scenario.blastmphost.blastmpclient PROPERTIES TIMEOUT 600 PROCESSORS ${ZORV_CREW_SLOTS} ENVIRONMENT "ZORV_CREW_WAIT=180")
# The barrow and the bucket cart between two machines: the client pushes the host's loaded barrow
# and tips it out, then rides the cart's step while the host drives; each side checks its view.
zorv_port(_port 29152)
add_test(NAME Scenario.haulmphost.haulmpclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_haulpair ${_port}
                 haulmphost "pass=7 fail=0" haulmpclient "pass=9 fail=0")
set_tests_properties(Scenario.haulmphost.haulmpclient PROPERTIES TIMEOUT 600 PROCESSORS ${ZORV_CREW_SLOTS} ENVIRONMENT "ZORV_CREW_WAIT=180")
# The shaft machines between two machines: the client holds [E] at the host's hoist winch and
# cranks the skip to the floor, rides the sinking stage down and up, and watches the cage rise
# and the incline winch haul a cart; each side checks what its own world shows.
zorv_port(_port 29230)
add_test(NAME Scenario.hoistmphost.hoistmpclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_hoistpair ${_port}
                 hoistmphost "pass=10 fail=0" hoistmpclient "pass=10 fail=0")
set_tests_properties(Scenario.hoistmphost.hoistmpclient PROPERTIES TIMEOUT 600 PROCESSORS ${ZORV_CREW_SLOTS} ENVIRONMENT "ZORV_CREW_WAIT=180")
# Two crew members on one site: shared ground and 0 m, both digging, the host's bolted scaffold,
# lit dynamite, groundwork and bucket and the new site's breakables as the client sees them, the client knocked over by a
# blast beside it and getting up at the server's spot, and its kit kept when it has gone. The
# host's main step lasts "ZorvHostWait=" seconds at least and then waits for the get-up, so a
# short wait keeps the pair quick without cutting a slow client short.
zorv_port(_port 29310)
add_test(NAME Scenario.mphost.mpclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_mppair ${_port}
                 mphost "pass=11 fail=0" mpclient "pass=16 fail=0")
set_tests_properties(Scenario.mphost.mpclient PROPERTIES TIMEOUT 600 PROCESSORS ${ZORV_CREW_SLOTS}
                     ENVIRONMENT "ZORV_CREW_WAIT=20;ZORV_CREW_CLIENTS_AFTER=AUTOTEST start scenario=mphost;ZORV_CREW_CLIENTS_DELAY=5")
# "polishtour": every art piece laid out in display groups beside the camp and photographed
# group by group, then the audit that none shows an engine placeholder shape.
zorv_port(_port 29312)
add_test(NAME Scenario.polishtour
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/Zorvane/Test/RunScenario.sh $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_polishtour
                 ${_port} polishtour "pass=47 fail=0" 01_ladders 03_rails_carts 06_camp_dressing 07_camp_bits 10_explosives 11_finds
                 13_storage 17_camp_scaffold 21_pump_room)
set_tests_properties(Scenario.polishtour PROPERTIES TIMEOUT 600)
# "storeshots": the store and key-art pictures on a site it digs and dresses itself (shaft,
# headframe pit and trench by tool swings, a terraced cut by charges and a mattock, lights, clay,
# a crew of five and a belt over the trench), shot at their hours of day. The two critter scenes
# wait on Frankie's own walk and are left out of the list of shots that must exist. The game
# gives this scenario 900 s before it calls it timed out, so the row waits longer than that:
# a slow run fails with the game's own "scenario timed out" line, not a killed process.
zorv_port(_port 29430)
add_test(NAME Scenario.storeshots
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_storeshots ${_port} storeshots
                 "pass=3 fail=0" 01_hero_0 01_hero_1 01_hero_2 01_hero_3 90_keyart_wide_0 90_keyart_wide_1 90_keyart_wide_2
                 02_fp_dig_a 02_fp_dig_d 03_fp_vacuum_a 04_camp_morning 05_kevin_at_home 11_strata_pit 13_lowdown_crew 14_marjorie_crew
                 07_fling_a 08_tnt_a 08_tnt_d 10_smelting_line 10b_smelter_glow 09_belt_over_trench 98_check_shaft
                 98_check_headframe_shaft 98_check_trench 98_check_strata)
set_tests_properties(Scenario.storeshots PROPERTIES TIMEOUT 960)
# "polish": the first shift as a new worker meets it: the one camp hopper at full price, the
# camp's sounds, the clock-in stamp, clods knocked loose and vacuumed, the pour, a whole barrow
# tipped in one go with Kevin watching, the catalog and the Hopper Sideboards, the dispenser's
# flap, a page's parts line, the target met, Last Call, the whistle and the site report, Kevin's
# first theft and Duruda's lines for the firsts.
zorv_port(_port 29313)
add_test(NAME Scenario.polish
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/Zorvane/Test/RunScenario.sh $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_polish
                 ${_port} polish "pass=27 fail=0" 00_camp_hopper 01_clocked_in 02_clods 03_vacuum 04_camp_pour 04b_barrow_tip 05_kevin_cameo
                 06_catalog_first_page 07_catalog_hopper_sideboards 08_dispenser_flap 09_catalog_parts 10_last_call 11_site_report
                 12_kevin_steals)
set_tests_properties(Scenario.polish PROPERTIES TIMEOUT 600)
# The end of a shift with a crew of two: the client crouches once it has joined, the host ends
# the shift, the daily site report opens on both with both workers' lines, the sign, the awards
# and the depth survey; only the host's report has CLOCK IN, and clicking it closes the report on
# both and starts day 2.
zorv_port(_port 29360)
add_test(NAME Scenario.shiftmphost.shiftmpclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_shiftpair ${_port}
                 shiftmphost "pass=5 fail=0" shiftmpclient "pass=6 fail=0")
set_tests_properties(Scenario.shiftmphost.shiftmpclient PROPERTIES TIMEOUT 600 PROCESSORS ${ZORV_CREW_SLOTS} ENVIRONMENT "ZORV_CREW_WAIT=180")
# The wheelbarrow alone: "haul" digs into it, pushes it to the hopper and tips it in, spins it
# over at a sprint, sets it right, crashes it into the hopper and bolts on the hopper's tiers;
# "haulview" checks the pusher's view of a full and a half barrow and the view after letting go.
foreach(_row "haul|29240|pass=20 fail=0|01_dig_into_barrow,04_tip_into_hopper,05b_over_it_goes,07_crash" "haulview|29241|pass=4 fail=0|pushing_320x180")
  string(REPLACE "|" ";" _fields "${_row}")
  list(GET _fields 0 _name)
  list(GET _fields 1 _port)
  list(GET _fields 2 _result)
  list(GET _fields 3 _shots)
  string(REPLACE "," ";" _shots "${_shots}")
  zorv_port(_port ${_port})
  add_test(NAME Scenario.${_name}
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/Zorvane/Test/RunScenario.sh $<TARGET_FILE:zorvane>
                   ${CMAKE_BINARY_DIR}/TestSaved/Scenario_${_name} ${_port} ${_name} ${_result} ${_shots})
  set_tests_properties(Scenario.${_name} PROPERTIES TIMEOUT 600)
endforeach()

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

# The feel of the tools, shot at 960x540 (below that the HUD's panels cover the middle of the
# frame): "pt1feel" finds its spots on the camp's turf, measures the grass's wind, digs holes
# whose rims must not carry grass over the drop, takes the starter shovel's bite and dent,
# carries, fills and pours the starter bucket, then watches a crewmate do it. The pour is judged
# by the angle between the view and the bucket's forward axis, frame by frame: the tip pose keeps
# the carry's 60 degree turn about the bucket's own up axis, so a pour tips the bucket over on
# its side without spinning it in the hand, and the angle rises from 56 degrees carried to 102
# at full tip and comes back: one turn. Its wind step and its dent step also run on their own below.
# Its flip-books of the vacuum and the pours keep every few frames (ZORV_SCENARIO_ARGS=-ZorvFeelEveryShot
# takes them all for a look by eye); the checks read the pose of every frame.
zorv_high_port(_port 54000)
add_test(NAME Scenario.pt1feel
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_pt1feel ${_port} pt1feel
                 "pass=17 fail=0" wind_a wind_plants_a dent_0_before dent_1_after dent_2_close dent_4_after10 grass_0_hole
                 grass_3_cell_border bucket_0_carry_empty bucket_1_vac_00 bucket_2_carry_full pour_before pour_05 tp_0_vac_b tp_1_full
                 tp_2_pour_03)
set_tests_properties(Scenario.pt1feel PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_RES=960x540")
# The camp view alone: the wind's cost logged, the tall tufts and ferns wearing the grass's
# material.
zorv_high_port(_port 54003)
add_test(NAME Scenario.pt1feel.wind
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_pt1feel_wind ${_port} pt1feel
                 "pass=1 fail=0" wind_a wind_b wind_plants_a wind_plants_b)
set_tests_properties(Scenario.pt1feel.wind PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_RES=960x540;ZORV_SCENARIO_ARGS=-ZorvFeelWindOnly")
# The shovel's bite and dent alone, then one bite of every tool of the tool table logged.
zorv_high_port(_port 54004)
add_test(NAME Scenario.pt1feel.dent
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_pt1feel_dent ${_port} pt1feel
                 "pass=3 fail=0" dent_0_before dent_1_after dent_2_close dent_3_after3 dent_4_after10)
set_tests_properties(Scenario.pt1feel.dent PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_RES=960x540;ZORV_SCENARIO_ARGS=-ZorvFeelDentOnly -ZorvFeelToolTable"
                     PASS_REGULAR_EXPRESSION "AUTOTEST feel: tool table Shovel: .*RunScenario pt1feel: passed")
# The held bucket's poses: nine in first person, a crewmate's arm frozen at six points of four
# strokes (shot at three of them, -ZorvFeelEveryShot shoots all six), and the crewmate's bucket held
# out, tipped and carried; each picture judged by where the bucket or the crewmate shows in it.
zorv_high_port(_port 54001)
add_test(NAME Scenario.pt1pose
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_pt1pose ${_port} pt1pose
                 "pass=24 fail=0" fp_carry_empty fp_carry_full fp_carry_full_down fp_reach fp_reach_half fp_tip_a fp_tip_b fp_tip_c
                 fp_tip_d tp_arm_MM_Attack_01_10 tp_arm_MM_Attack_02_45 tp_arm_MM_Attack_03_60 tp_arm_MM_ChargedAttack_60 tp_vac
                 tp_tip tp_carry)
set_tests_properties(Scenario.pt1pose PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_RES=960x540")
# The candidate poses given on the command line, each shot in turn (the empty entry between
# them dropped), and nothing after them.
zorv_high_port(_port 54002)
add_test(NAME Scenario.pt1pose.candidates
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_pt1pose_candidates ${_port} pt1pose
                 "pass=2 fail=0" cand_00 cand_01)
set_tests_properties(Scenario.pt1pose.candidates PROPERTIES TIMEOUT 600
                     ENVIRONMENT "ZORV_SCENARIO_RES=960x540;ZORV_SCENARIO_ARGS=-ZorvPoseList=78,21,-47,35,-10,0,60\\;\\;70,24,-40,30,-10,0,45 -ZorvPoseWhich=0 -ZorvPoseOnly")

# The online side of the menu without leaving it: the JOIN page browses the LAN, the footer
# names the network, SITES and back; with -nosteam the friends' service is never started. Ends
# on the menu. Paced: the LAN search answers on the wall clock.
zorv_high_port(_port 53280)
add_test(NAME Scenario.steammenu
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_steammenu ${_port} steammenu
                 "pass=4 fail=0" 00_join 01_sites)
set_tests_properties(Scenario.steammenu PROPERTIES TIMEOUT 600
                     ENVIRONMENT "ZORV_SCENARIO_MAP=L_Menu;ZORV_SCENARIO_RES=960x540;ZORV_SCENARIO_FPS=20;ZORV_SCENARIO_ARGS=-nosteam;ZORV_SCENARIO_EXIT=menu quit")
# The front end at the window's size: the title over the working site behind it, the main
# menu, NEW SITE, the VIDEO tab and the employee file, shot under the size's name.
zorv_port(_port 29300)
add_test(NAME Scenario.aspectmenu
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_aspectmenu ${_port} aspectmenu
                 "pass=1 fail=0" 1280x720_00_title 1280x720_01_main 1280x720_02_newsite 1280x720_03_settings_video 1280x720_04_employee_file)
set_tests_properties(Scenario.aspectmenu PROPERTIES TIMEOUT 600
                     ENVIRONMENT "ZORV_SCENARIO_MAP=L_Menu;ZORV_SCENARIO_RES=1280x720;ZORV_SCENARIO_EXIT=menu quit")
# The whole front end in one process: the working site behind the title and its machines, the
# fonts, focus by gamepad and keys, the six camera shots, SITES, JOIN with a bad address and a
# relaxed NEW SITE; on the site it saves and quits to the menu, which offers the site under
# CONTINUE, falls idle into the screensaver, fails clearly to join where nobody hosts (the
# network's 15 s on the real clock) and continues the site with a click.
zorv_port(_port 29302)
add_test(NAME Scenario.menu
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_menu ${_port} menu
                 "pass=35 fail=0" 00_title_rising 01_title 02_main 02a_focus_main 02b_focus_settings 04_sites 05_join 06_join_error
                 07_newsite 08_settings 09_continue 10_sites_thumbnail 11_screensaver 12_join_failed)
# It holds the menu's frame to 60 a second by the game thread's processor time, which other games
# beside it on a loaded machine do not take away as they take the real clock: it runs beside them.
set_tests_properties(Scenario.menu PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_MAP=L_Menu;ZORV_SCENARIO_RES=960x540")
# A hundred seconds of the main menu: the machines of the site behind it work on without a
# sound of play, under a soft ambient bed, with quiet loops and a soft far-off dig now and then.
zorv_port(_port 29301)
add_test(NAME Scenario.menuquiet
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_menuquiet ${_port} menuquiet "pass=5 fail=0")
set_tests_properties(Scenario.menuquiet PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_MAP=L_Menu;ZORV_SCENARIO_EXIT=menu quit")
# Hosting as the crew needs it: a listen server, the LAN advertisement with its join address,
# the crew board's join line, the save key, and the friends' invite explaining itself when the
# friends' service is off.
zorv_high_port(_port 53262)
add_test(NAME Scenario.online
         COMMAND ${_zorv_run_scenario} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_online ${_port} online
                 "pass=11 fail=0" pause roster)
set_tests_properties(Scenario.online PROPERTIES TIMEOUT 600 ENVIRONMENT "ZORV_SCENARIO_RES=960x540")
# A client on the menu finds a host's site in the LAN list, joins, walks out of the office and
# digs, goes back to the menu and rejoins by address with its sack. Host and client are paced
# to the wall clock; the beacon is real, on 127.0.0.1.
zorv_high_port(_port 53264)
add_test(NAME Scenario.lanjoin
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/Zorvane/Test/RunScenarioLanJoin.sh $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_lanjoin
                 ${_port} "pass=2 fail=0" "pass=5 fail=0" 00_browse 01_roster 02_join_by_ip 03_rejoined)
set_tests_properties(Scenario.lanjoin PROPERTIES TIMEOUT 600)
# The processing line with a crew: the host puts a generator, a washer and a smelter down once a
# client has joined and feeds them; the client sees the load, the running washer, the ingots on
# the tray and the parts bin. The client starts once the host's site listens.
zorv_high_port(_port 53270)
add_test(NAME Scenario.procmphost.procmpclient
         COMMAND ${_zorv_run_crew} $<TARGET_FILE:zorvane> ${CMAKE_BINARY_DIR}/TestSaved/Scenario_procmp ${_port}
                 procmphost "pass=2 fail=0" procmpclient "pass=4 fail=0")
set_tests_properties(Scenario.procmphost.procmpclient PROPERTIES TIMEOUT 600 PROCESSORS ${ZORV_CREW_SLOTS} ENVIRONMENT "ZORV_CREW_WAIT=180")
