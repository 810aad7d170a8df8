# Sources of tui/, relative to src/.
target_sources(penroster_program PRIVATE
)
