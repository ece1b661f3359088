# SPDX-License-Identifier: MIT
# bash completion for brldoppel: file names for the input and the output, then the parameters
# /L:n (n = 0-99), /? and /H; "--help" and "--version" where they may stand, alone; "-" for
# standard input or standard output.

# The words of the command line up to the cursor, with their quotes and backslashes taken off
# as the shell takes them, into _brldoppel_woerter; the last one is the word being completed,
# empty after a blank. COMP_WORDS would cut "/L:5" at its colon into three words.
_brldoppel_zerlege() {
  local zeile=${COMP_LINE:0:COMP_POINT} wort='' quote='' c i angefangen=0
  _brldoppel_woerter=()
  for ((i = 0; i < ${#zeile}; i++)); do
    c=${zeile:i:1}
    if [[ -n $quote ]]; then
      if [[ $c == "$quote" ]]; then
        quote=''
      elif [[ $quote == '"' && $c == '\' && ${zeile:i+1:1} == [\"\\\$\`] ]]; then
        wort+=${zeile:i+1:1}
        ((i++))
      else
        wort+=$c
      fi
    elif [[ $c == [\"\'] ]]; then
      quote=$c
      angefangen=1
    elif [[ $c == '\' ]]; then
      wort+=${zeile:i+1:1}
      ((i++))
      angefangen=1
    elif [[ $c == [[:space:]] ]]; then
      ((angefangen)) && _brldoppel_woerter+=("$wort")
      wort=''
      angefangen=0
    else
      wort+=$c
      angefangen=1
    fi
  done
  _brldoppel_woerter+=("$wort")
}

# Whether brldoppel takes the word as a parameter: it begins with a slash, and a second slash
# does not lead out of an existing folder (/L:5, /?, //x, /fehlt/x.brl; /tmp/x.brl is a name).
_brldoppel_ist_parameter() {
  local rest=${1#/} ordner
  [[ $1 == /* ]] || return 1
  [[ $rest == */* ]] || return 0
  ordner=${rest%%/*}
  [[ -z $ordner || ! -d /$ordner ]]
}

_brldoppel() {
  local cur dateien=0 wort k i vorn
  local -a kandidaten=()
  _brldoppel_zerlege
  cur=${_brldoppel_woerter[-1]}
  COMPREPLY=()

  local -a davor=("${_brldoppel_woerter[@]:1:${#_brldoppel_woerter[@]}-2}")
  # "--help" and "--version" act only when they stand alone.
  [[ ${davor[0]-} == --help || ${davor[0]-} == --version ]] && return 0
  for wort in "${davor[@]}"; do
    _brldoppel_ist_parameter "$wort" || ((dateien++))
  done

  if ((dateien < 2)); then
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    # "-" alone is standard input as the first name, standard output as the second.
    [[ $cur == - ]] && kandidaten=(-)
    if ((${#davor[@]} == 0)) && [[ $cur == -* ]]; then
      kandidaten+=(--help --version)
    fi
  elif [[ $cur == /[Ll]:* ]]; then
    for ((i = 0; i <= 99; i++)); do
      kandidaten+=("/L:$i")
    done
  else
    kandidaten=("/L:" "/?" "/H")
  fi
  # The letter of a parameter may be typed in either case.
  for k in "${kandidaten[@]}"; do
    [[ ${k,,} == "${cur,,}"* ]] && COMPREPLY+=("$k")
  done
  [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == "/L:" ]] && compopt -o nospace

  # Where the colon breaks words, bash completes only what follows the last one.
  if [[ $cur == *:* && $COMP_WORDBREAKS == *:* ]]; then
    vorn=${cur%"${cur##*:}"}
    for i in "${!COMPREPLY[@]}"; do
      COMPREPLY[i]=${COMPREPLY[i]:${#vorn}}
    done
  fi
  return 0
}

complete -F _brldoppel brldoppel
