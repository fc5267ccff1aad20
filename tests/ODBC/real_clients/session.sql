SELECT * FROM people
select -7, 'it''s', NULL
INSERT INTO sink VALUES (1, 'one')
INSERT INTO sink VALUES (2, 'zwei ü')
SELECT * FROM sink
SELEKT 1
DELETE FROM sink
SELECT * FROM sink
help
