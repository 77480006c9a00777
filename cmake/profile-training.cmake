# The training of the profile-guided build: what players make the engine do, run by the
# instrumented programs. Games through UCI (a game's moves, a middle game, a king-and-pawn ending
# with the endgame table), the search benchmark and the perft benchmark. Every search is bounded by
# depth, not by time, so the counts, and with them the optimised build, come out the same on every
# run. Run by the build as
#   cmake -DPROFILE_DIR=... -DPROGRAMS=... -DLLVM_PROFDATA=... -DWORK_DIR=... -DDATA_DIR=... -P profile-training.cmake

# The instrumented programs add to the counts they find, so each training starts from none.
file(REMOVE_RECURSE ${PROFILE_DIR} ${WORK_DIR})
file(MAKE_DIRECTORY ${PROFILE_DIR} ${WORK_DIR})

# Besides the counts, the profile holds values the programs met (the targets of calls through
# pointers, the sizes of block copies); the programs run without address randomisation where the
# system allows it, so that nothing in it depends on where the system placed them.
find_program(SETARCH setarch)
set(fixed_addresses)
if(SETARCH)
    set(fixed_addresses ${SETARCH} -R)
endif()

# Runs one program in the training folder (the engine writes its log there), with its standard
# input from the file INPUT if given; a failure stops the build, with what the program said.
function(train name)
    cmake_parse_arguments(PARSE_ARGV 1 step "" "INPUT" "COMMAND")
    set(input)
    if(step_INPUT)
        set(input INPUT_FILE ${step_INPUT})
    endif()
    execute_process(COMMAND ${fixed_addresses} ${step_COMMAND} ${input} WORKING_DIRECTORY ${WORK_DIR}
                    OUTPUT_FILE ${WORK_DIR}/${name}.out ERROR_FILE ${WORK_DIR}/${name}.err
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        file(READ ${WORK_DIR}/${name}.err errors)
        message(FATAL_ERROR "Training step ${name} failed (${result}): ${errors}")
    endif()
endfunction()

# A conversation of a chess interface: the engine ends once the last search is over and its
# input is closed. Its answer must hold a line that matches EXPECTED, so that a training that
# searched nothing stops the build instead of steering it.
function(converse name expected)
    string(JOIN "\n" lines uci "setoption name Hash value 32" isready ucinewgame ${ARGN})
    file(WRITE ${WORK_DIR}/${name}.in "${lines}\n")
    train(${name} INPUT ${WORK_DIR}/${name}.in COMMAND ${PROGRAMS}/velmorant)
    file(STRINGS ${WORK_DIR}/${name}.out found REGEX "${expected}")
    if(NOT found)
        message(FATAL_ERROR "Training step ${name}: no line matches \"${expected}\" in ${WORK_DIR}/${name}.out")
    endif()
endfunction()

# Searches short enough to end before the engine's first timed report, so that what they print
# does not depend on the machine's speed.
converse(opening "^bestmove "
    "position startpos moves e2e4 c7c6 g1f3 e7e6 d2d4 h7h6 e4e5 a7a6 c2c4 f8b4 f3d2 g8e7"
    "go depth 8")
converse(middlegame "^bestmove "
    "position fen 2rq1rk1/5pbp/1nb1p1p1/p1p5/8/1PNPBP2/P1P1N1PP/1R1QR1K1 b - - 2 16"
    "go depth 8")
converse(table " tbhits [1-9]"
    "setoption name NalimovPath value ${DATA_DIR}"
    "position fen 8/8/8/3k4/8/8/3PK3/8 w - - 0 1"
    "go depth 18")
train(search COMMAND ${PROGRAMS}/search 1)
train(perft COMMAND ${PROGRAMS}/perft)

# Each program wrote its counts to a file of its own; the compiler reads them merged.
file(GLOB counts ${PROFILE_DIR}/*.profraw)
list(SORT counts)
execute_process(COMMAND ${LLVM_PROFDATA} merge -o ${PROFILE_DIR}/merged.profdata ${counts}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Merging the training's counts failed (${result}): ${errors}")
endif()
file(TOUCH ${PROFILE_DIR}/trained)
