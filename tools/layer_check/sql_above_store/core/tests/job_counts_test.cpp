// A test may write a row the program never would.
const char* kTampered = "UPDATE job SET status = 'unbekannt' WHERE id = ?1";
