#!/usr/bin/env bash
# Puts velmora and velmora-cli into a folder of programs that no other account
# may change (/usr/local/bin unless --destino), and a starting velmora.ini into
# a game server's folder (the one holding charfile/ and dat/) when it has none,
# after checking that the folder is one Velmora can work in. The server folder
# is another account's: nothing in it is followed, and velmora.ini is made as
# the account it is for, never through a name that account could swap.
set -euo pipefail
umask 022
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_BUILD:-$root/build}"
programs=(velmora velmora-cli)
built_program() { echo "$build/src/$1"; }

usage() {
  cat <<'EOF'
Uso: bash scripts/install.sh [opciones] CARPETA_DEL_SERVIDOR

Copia velmora y velmora-cli en /usr/local/bin (o en la carpeta de --destino)
y, si la carpeta del servidor de juego (la que tiene charfile/ y dat/) no
tiene velmora.ini, escribe uno inicial con comentarios; un velmora.ini que
ya está no se toca. Compila antes en build/ solo si los programas faltan o
son más viejos que las fuentes (scripts/build.sh la primera vez). Como root,
instala con apt los paquetes de Qt que les falten a los programas.

Los programas nunca van a la carpeta del servidor ni a otra en la que pueda
escribir otra cuenta: esa cuenta podría cambiarlos por lo suyo, y quien los
corriera (root desde cron, por ejemplo) correría lo de ella. El velmora.ini
inicial lo crea la cuenta para la que es, nuevo y sin seguir enlaces.

No instala nada (y termina con error) si la carpeta no existe, si no se
puede escribir en ella, si no hay ningún archivo de personaje donde dice el
velmora.ini que se va a usar, si velmora.ini es un enlace roto o a otra
carpeta, o si la carpeta de destino es de otra cuenta o en ella velmora o
velmora-cli es una carpeta o un enlace.

Opciones:
  --destino CARPETA  dónde poner los programas (si no se da: /usr/local/bin);
                     ni ella ni las de arriba pueden ser de otra cuenta ni
                     dejar escribir a otras cuentas
  --forzar           instala aunque no encuentre archivos de personaje
  --usuario CUENTA   la cuenta que va a usar Velmora: crea velmora.ini y se
                     mira si puede escribir los archivos (si no se da: como
                     root, la dueña de la carpeta del servidor cuando no es
                     root; si no, la que usó sudo o la que corre este script)
  --sin-apt          no instala paquetes con apt
  -h, --help         esta ayuda

Una carpeta cuyo nombre empieza con - va después de --:
  bash scripts/install.sh -- -servidor
EOF
}

refuse() {
  echo "install.sh: $*" >&2
  echo "No se instaló nada." >&2
  exit 1
}

usage_error() {
  echo "install.sh: $*" >&2
  echo "Ayuda: bash scripts/install.sh --help" >&2
  exit 2
}

force=false
use_apt=true
account=""
destination=/usr/local/bin
server=""
while (($#)); do
  case "$1" in
    --forzar) force=true ;;
    --sin-apt) use_apt=false ;;
    --usuario)
      (($# > 1)) || usage_error "falta la cuenta después de --usuario."
      account="$2"
      shift ;;
    --usuario=*) account="${1#--usuario=}" ;;
    --destino)
      (($# > 1)) || usage_error "falta la carpeta después de --destino."
      destination="$2"
      shift ;;
    --destino=*) destination="${1#--destino=}" ;;
    -h|--help) usage; exit 0 ;;
    --) shift; break ;;
    -?*) usage_error "no hay una opción $1 (una carpeta cuyo nombre empieza con - va después de --)." ;;
    *)
      [[ -z "$server" ]] || usage_error "una sola carpeta del servidor; sobra $1."
      server="$1" ;;
  esac
  shift
done
if (($#)); then
  [[ -z "$server" && $# -eq 1 ]] || usage_error "una sola carpeta del servidor."
  server="$1"
fi
[[ -n "$server" ]] || usage_error "falta la carpeta del servidor."
[[ -n "$destination" ]] || usage_error "falta la carpeta después de --destino."

# Everything in the server folder is reached from inside it: another account
# may rename the folders above it, never the one already entered.
[[ -d "$server" ]] || refuse "no existe la carpeta $server."
cd -P -- "$server" 2>/dev/null || refuse "no se puede entrar en la carpeta $server (cuenta $(id -un))."
server="$(pwd -P)"
[[ -w . && -x . ]] || refuse "no se puede escribir en la carpeta $server (cuenta $(id -un))."

if [[ -z "$account" ]]; then
  account="${SUDO_USER:-$(id -un)}"
  if [[ $(id -u) -eq 0 && $(stat -c %u .) -ne 0 ]]; then
    account="$(stat -c %U .)"
  fi
fi
id -u -- "$account" >/dev/null 2>&1 || usage_error "no existe la cuenta $account."

# Where the programs go: a folder that only root or this account may change,
# below folders that no other account may change either (a sticky folder such
# as /tmp keeps others from renaming what is not theirs, so it may be above).
me="$(id -u)"
[[ -d "$destination" && ! -L "$destination" ]] ||
  refuse "no existe la carpeta de destino $destination (créela, por ejemplo: install -d -m 0755 $destination)."
destination="$(cd -P -- "$destination" && pwd -P)"
folder="$destination"
while :; do
  read -r owner mode < <(stat -c '%u %a' -- "$folder")
  if [[ "$owner" != 0 && "$owner" != "$me" ]]; then
    refuse "la carpeta $folder es de la cuenta $(stat -c %U -- "$folder"): esa cuenta podría cambiar los programas." \
      "Elija con --destino una carpeta de root, como /usr/local/bin."
  fi
  if (((8#$mode & 8#022) != 0)) && { [[ "$folder" == "$destination" ]] || (((8#$mode & 8#1000) == 0)); }; then
    refuse "en la carpeta $folder pueden escribir otras cuentas: podrían cambiar los programas." \
      "Elija con --destino una carpeta en la que solo escriba root, como /usr/local/bin."
  fi
  [[ "$folder" == / ]] && break
  folder="$(dirname -- "$folder")"
done
for p in "${programs[@]}"; do
  if [[ -L "$destination/$p" ]]; then
    refuse "$destination/$p es un enlace: no se reemplaza. Bórrelo o elija otra carpeta con --destino."
  elif [[ -e "$destination/$p" && ! -f "$destination/$p" ]]; then
    refuse "$destination/$p no es un archivo (¿una carpeta?): no se reemplaza. Elija otra carpeta con --destino."
  fi
done

# The starting velmora.ini: a commented head, then the demo's settings (the
# four folder keys with their usual values, the descriptions and the lists).
# Windows-1252 with CR LF, as the program writes it; ";" starts a comment.
starting_settings() {
  iconv -f UTF-8 -t WINDOWS-1252 <<'EOF' | sed 's/$/\r/'
; velmora.ini: la configuración de Velmora para este servidor.
; Las líneas que empiezan con ";" son comentarios.
;
; [VELMORA_INIT]
;   CHRPath    la carpeta de los archivos de personaje, relativa a esta carpeta
;   CHRExt     la extensión de los archivos de personaje, sin el punto
;   DATPath    la carpeta de los archivos de datos, relativa a esta carpeta
;   DATExt     la extensión de los archivos de datos
;   Reposo     (opcional) segundos sin cambios antes de escribir un archivo; 2 si falta
;   Respaldos  (opcional) cuántas corridas guarda respaldo/; 20 si falta
;
; Las secciones de descripciones (VELMORA_AT, VELMORA_SK) dan el texto de cada
; variable; las listas CHRProto1 y CHRProto2 dan las secciones y las claves
; de la búsqueda. Se pueden editar desde Velmora (Opciones).
;
EOF
  cat "$root/demo/velmora.ini"
}

# One key of [VELMORA_INIT], as the program reads it: the section and the key
# in any case, blanks around them trimmed, comment lines skipped.
init_value() {
  tr -d '\r' | awk -v key="$1" '
    { line = $0; sub(/^[ \t]+/, "", line); sub(/[ \t]+$/, "", line) }
    line ~ /^;/ { next }
    line ~ /^\[/ { inside = (toupper(line) ~ /^\[[ \t]*VELMORA_INIT[ \t]*\]/); next }
    inside && index(line, "=") {
      name = substr(line, 1, index(line, "=") - 1); sub(/[ \t]+$/, "", name)
      if (toupper(name) == toupper(key)) {
        value = substr(line, index(line, "=") + 1); sub(/^[ \t]+/, "", value)
        print value; exit
      }
    }'
}

# velmora.ini, or the file of this folder it links to (the one link the
# programs take); read without following a link, and never waiting on a FIFO.
settings="$server/velmora.ini"
settings_name=velmora.ini
if [[ -L velmora.ini ]]; then
  target="$(readlink -- velmora.ini)"
  if [[ ! -e velmora.ini ]]; then
    refuse "velmora.ini es un enlace a $target, que no existe: bórrelo, o haga que lleve a un velmora.ini."
  fi
  settings_name="${target#./}"
  if [[ "$settings_name" == */* || ! -f "$settings_name" || -L "$settings_name" ]]; then
    refuse "velmora.ini es un enlace a $target: solo puede llevar a un archivo de la misma carpeta."
  fi
elif [[ -e velmora.ini && ! -f velmora.ini ]]; then
  refuse "$settings no es un archivo (¿una carpeta?)."
fi
if [[ -e velmora.ini ]]; then
  [[ -r "$settings_name" ]] || refuse "no se puede leer $settings."
  settings_origin="el velmora.ini que ya está en la carpeta"
  settings_text() { dd if="./$settings_name" iflag=nofollow,nonblock status=none; }
else
  settings_origin="el velmora.ini inicial que se va a escribir"
  settings_text() { starting_settings; }
fi
chr_path="$(settings_text | init_value CHRPath)"
chr_ext="$(settings_text | init_value CHRExt)"
chr_rel="./${chr_path//\\//}"
chr_rel="${chr_rel//\/\///}"
chr_folder="$server/${chr_rel#./}"

character_files() {
  find "$chr_rel" -mindepth 1 -maxdepth 1 \( -type f -o -type l \) -iname "*.$chr_ext" -print0 2>/dev/null
}
count=0
if [[ -d "$chr_rel" && -n "$chr_ext" ]]; then
  count="$(character_files | tr -cd '\0' | wc -c)"
fi
if ((count == 0)) && ! $force; then
  refuse "no hay archivos de personaje (*.$chr_ext) en $chr_folder, según $settings_origin" \
    "(CHRPath=$chr_path, CHRExt=$chr_ext). ¿Es la carpeta del servidor? Para instalar igual: --forzar."
fi

# Built when a program is missing or older than a source (the two programs
# alone), as the README says.
stale() {
  local p
  for p in "${programs[@]}"; do
    [[ -f "$(built_program "$p")" ]] || return 0
    [[ -z "$(find "$root/src" "$root/CMakeLists.txt" -newer "$(built_program "$p")" -print -quit)" ]] || return 0
  done
  return 1
}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  echo "Compilando en $build ..."
  if $use_apt; then bash "$root/scripts/setup.sh"; fi
  bash "$root/scripts/build.sh" || refuse "no se pudo compilar en $build."
elif stale; then
  echo "Compilando en $build (los programas faltan o son más viejos que las fuentes) ..."
  cmake --build "$build" --target "${programs[@]}" >/dev/null || refuse "no se pudo compilar en $build."
fi

# What the programs need to run: the packages of the libraries they load,
# and the window system plugins, which no program links directly.
runtime_packages() {
  local lib real
  ldd "$(built_program velmora)" "$(built_program velmora-cli)" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }' | sort -u |
    while read -r lib; do
      real="$(readlink -f "$lib")"
      dpkg -S "$real" 2>/dev/null || dpkg -S "${real#/usr}" 2>/dev/null || true
    done | cut -d: -f1 | sort -u
  echo qt6-qpa-plugins
}
if $use_apt && command -v apt-get >/dev/null && command -v dpkg-query >/dev/null; then
  missing=()
  for p in $(runtime_packages); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})) && [[ $(id -u) -ne 0 ]]; then
    echo "Faltan paquetes para que Velmora ande: ${missing[*]}"
    echo "  No soy root: instálelos con  sudo apt-get install ${missing[*]}"
  elif ((${#missing[@]})); then
    echo "Instalando con apt: ${missing[*]}"
    apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
      --no-install-recommends "${missing[@]}"
  fi
fi

# A command run as the account that will use Velmora; 2 when this account
# cannot take its place.
as_account() {
  if [[ "$account" == "$(id -un)" ]]; then
    "$@"
  elif [[ $(id -u) -eq 0 ]]; then
    setpriv --reuid="$account" --regid="$(id -g "$account")" --init-groups -- "$@"
  else
    return 2
  fi
}

# Each program goes in under another name, then takes the place of the old
# one in one step (never into a folder of that name: -T), so that a copy
# still running keeps its own file. The folder is root's or this account's
# alone, checked above.
for p in "${programs[@]}"; do
  staged="$(mktemp -p "$destination" ".instalando-$p.XXXXXX")"
  if ! cp -- "$(built_program "$p")" "$staged" || ! chmod 0755 -- "$staged" || ! mv -fT -- "$staged" "$destination/$p"; then
    rm -f -- "$staged"
    refuse "no se pudo copiar $p en $destination."
  fi
  echo "Copiado: $destination/$p"
done
for p in "${programs[@]}"; do
  if [[ -e "$p" || -L "$p" ]]; then
    echo "¡Quedó $server/$p de una instalación anterior! Bórrelo: otra cuenta puede cambiarlo. Use $destination/$p."
  fi
done

# The starting velmora.ini, made by the account it is for where that account
# may write the folder: then a link it plants can lead only where it could
# write anyway. conv=excl creates the file or fails: no link is followed and
# no file that appeared meanwhile is touched.
if [[ -e velmora.ini || -L velmora.ini ]]; then
  echo "velmora.ini: ya estaba, no se tocó."
else
  made_by="$account"
  if as_account test -w . 2>/dev/null; then
    starting_settings | as_account dd of=./velmora.ini conv=excl status=none 2>/dev/null ||
      refuse "no se pudo crear $settings como la cuenta $account (¿apareció uno mientras tanto?)."
  else
    made_by="$(id -un)"
    starting_settings | dd of=./velmora.ini conv=excl status=none 2>/dev/null ||
      refuse "no se pudo crear $settings (¿apareció uno mientras tanto?)."
    # Handed over only in a folder no other account may change, where the
    # name still leads to the file just made.
    if [[ $(id -u) -eq 0 && $(stat -c %u .) -eq 0 ]] && (((8#$(stat -c %a .) & 8#022) == 0)); then
      chown -h -- "$account:" velmora.ini
      made_by="$account"
    fi
  fi
  echo "Escrito: $settings (inicial, con comentarios: revíselo; de la cuenta $made_by)."
fi

echo
echo "Para revisar:"
echo "  Carpeta de personajes: $chr_folder (CHRPath=$chr_path, CHRExt=$chr_ext)"
if [[ ! -d "$chr_rel" ]]; then
  echo "  ¡No existe la carpeta de personajes! Corrija CHRPath en $settings."
else
  echo "  Archivos de personaje (*.$chr_ext): $count"
  if ((count > 0)); then
    echo "  Dueños (cuenta:grupo, archivos):"
    character_files | xargs -0 stat -c '%U:%G' | sort | uniq -c | sort -rn |
      while read -r n owner; do echo "    $owner: $n"; done
    checked=true
    unwritable="$(as_account find "$chr_rel" -mindepth 1 -maxdepth 1 \( -type f -o -type l \) \
      -iname "*.$chr_ext" ! -writable -print0 2>/dev/null | tr -cd '\0' | wc -c)" || checked=false
    if ! $checked; then
      echo "  No se puede ver si la cuenta $account puede escribirlos: corra este script como root o como $account."
    elif ((unwritable == 0)); then
      echo "  La cuenta $account puede escribirlos todos."
    else
      echo "  ¡La cuenta $account no puede escribir $unwritable de ellos! Velmora no podrá cambiarlos ni eliminarlos."
    fi
  fi
fi
if as_account test -w .; then
  echo "  La cuenta $account puede escribir en $server (respaldo/ va ahí)."
elif (($? == 1)); then
  echo "  ¡La cuenta $account no puede escribir en $server! Velmora no podrá hacer respaldo/ ni guardar velmora.ini."
fi
echo
echo "Para abrir la ventana:   $destination/velmora --carpeta $server"
echo "Desde una terminal:      $destination/velmora-cli listar --carpeta $server"
