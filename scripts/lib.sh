# Shared by the project's scripts.

# Installs the front end's npm packages when package-lock.json changed since the last install.
install_ui_packages() {
  local ui="$root/ui"
  if [[ ! -f "$ui/node_modules/.package-lock.json" || "$ui/package-lock.json" -nt "$ui/node_modules/.package-lock.json" ]]; then
    (cd "$ui" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
