-- The vehicle list is read by registration number. Without an index in that order every vehicle
-- of the workshop is read and sorted before the first row comes, so a page that is handed the
-- list's first rows while the rest is read still waits for all of them.

CREATE INDEX vehicle_list_order ON vehicle (organization_id, archived_at, registration_number, make);
