# Sources of store/, relative to src/.
target_sources(penroster_program PRIVATE
)
