// vek_office is the three layer archives linked whole; this file gives the target a source of its own.
