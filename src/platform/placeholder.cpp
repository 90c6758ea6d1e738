// Placeholder until the platform backends land.
