-- Statistics for the planner once the demo rows are in (the report statements join many
-- small tables; without statistics the planner guesses their sizes).
ANALYZE;
