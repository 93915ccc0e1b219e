#!/bin/sh
# strings_unique_ids.sh TABLE...: fails when an id stands twice in a table.
# A later entry silently wins when the tables are read, so two texts given
# the same id (by changes made side by side) would otherwise go unnoticed.
status=0
for table in "$@"; do
  twice=$(grep -o '^[0-9][0-9]*' "$table" | sort | uniq -d | tr '\n' ' ')
  if [ -n "$twice" ]; then
    echo "$table: ids used twice: $twice" >&2
    status=1
  fi
done
exit $status
