# Sources of the test support library, relative to tests/.
target_sources(penroster_test_support PRIVATE
  support/program_fixture.cpp
  support/machine_fixture.cpp
)
