# Sources of memo/, relative to src/.
target_sources(penroster_program PRIVATE
)
