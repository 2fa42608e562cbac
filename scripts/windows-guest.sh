#!/usr/bin/env bash
# A 32-bit Debian (bookworm, i386) guest under full-system emulation that runs the Windows host core
# and the Windows modules under Wine, for machines whose kernel runs no 32-bit program.
#
#   scripts/windows-guest.sh build        builds the guest into its cache folder, or reuses it;
#                                         prints the folder
#   scripts/windows-guest.sh run SHARE    boots the guest once and runs SHARE/job.sh in it as root,
#                                         with SHARE mounted at /share and a warm wineserver; the
#                                         job's exit status is left in SHARE/job.status; powers off
#
# The guest is made only from Debian's packages, from the mirror this machine's apt uses: the root
# file system by debootstrap (first stage here, second stage as the guest's first boot), the kernel
# and its modules from the guest's own linux-image-686 package, a small busybox initramfs. It lives
# in ZT84_GUEST_CACHE (default /var/cache/zt84/windows-guest), in a folder named by a hash of its
# recipe (the functions below marked "recipe"), so a changed recipe builds a new one.
#
# Times and limits: ZT84_GUEST_BUILD_TIMEOUT (seconds, default 5400) for the guest's first boot,
# ZT84_GUEST_RUN_TIMEOUT (default 3600) for a run. A guest that does not power off in time is
# killed and the run fails with the tail of its serial log. Exit status of "run": the job's own, 124
# on a hung guest, 2 when the guest cannot be made or booted.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

cache_root=${ZT84_GUEST_CACHE:-/var/cache/zt84/windows-guest}
suite=bookworm

die() {
  echo "windows-guest: $*" >&2
  exit 2
}

# ---- recipe: the guest's contents ----------------------------------------------------------------

recipe_packages() {
  # wine32 and wine: the Windows run; busybox-static: the initramfs; procps: pkill and ps for the job.
  echo linux-image-686,wine32,wine,busybox-static,kmod,procps
}

# The kernel modules the initramfs loads: the virtio disk with its ext4 root, and the 9p share.
recipe_modules() {
  echo virtio_pci virtio_blk ext4 9pnet_virtio 9p
}

# PID 1 of the initramfs: loads the modules, mounts the root and hands over to zt_init.
recipe_initramfs_init() {
  cat <<'EOF'
#!/bin/busybox sh
/bin/busybox mkdir -p /proc /sys /dev /newroot
/bin/busybox mount -t proc proc /proc
/bin/busybox mount -t devtmpfs dev /dev
for m in /modules/*.ko; do /bin/busybox insmod "$m" 2>/dev/null; done
init=/sbin/init
for a in $(/bin/busybox cat /proc/cmdline); do
  case $a in zt_init=*) init=${a#zt_init=} ;; esac
done
i=0
until /bin/busybox mount -t ext4 -o rw /dev/vda /newroot 2>/dev/null; do
  i=$((i + 1))
  if [ $i -gt 100 ]; then
    echo "zt84-initramfs: cannot mount /dev/vda"
    /bin/busybox cat /proc/partitions
    echo o >/proc/sysrq-trigger
  fi
  /bin/busybox sleep 0.1
done
/bin/busybox umount /proc
/bin/busybox mount --move /dev /newroot/dev
exec /bin/busybox switch_root /newroot "$init"
EOF
}

# PID 1 of the guest's first boot: debootstrap's second stage, a Wine prefix, power off.
recipe_stage2() {
  cat <<'EOF'
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
mount -t proc proc /proc
mount -t sysfs sys /sys
mkdir -p /dev/pts /dev/shm && mount -t devpts devpts /dev/pts && mount -t tmpfs tmpfs /dev/shm
echo "stage2: second stage $(date +%s)"
if /debootstrap/debootstrap --second-stage; then
  # The second stage unmounts /proc on its way out; Wine finds itself through /proc/self/exe.
  mountpoint -q /proc || mount -t proc proc /proc
  mountpoint -q /sys || mount -t sysfs sys /sys
  echo "stage2: wine prefix $(date +%s)"
  mount -t tmpfs tmpfs /tmp
  export WINEPREFIX=/root/.wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  if wineboot --init && wineserver -w && wine cmd /c exit 0 && wineserver -w; then
    wineserver -k 2>/dev/null
    umount /tmp
    echo ok >/zt84-stage2.status
  else
    umount /tmp
    echo "wine prefix failed" >/zt84-stage2.status
  fi
else
  echo "second stage failed" >/zt84-stage2.status
fi
echo "stage2: done $(date +%s): $(cat /zt84-stage2.status)"
rm -rf /var/cache/apt/archives/*.deb /var/lib/apt/lists/*
sync
umount /dev/pts /dev/shm 2>/dev/null
mount -o remount,ro /
sync
echo o >/proc/sysrq-trigger
sleep 60
EOF
}

# PID 1 of a run: mounts the share and hands over to the share's init.sh (written by "run").
recipe_job_init() {
  cat <<'EOF'
#!/bin/sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mkdir -p /share
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,cache=none share /share; then
  exec /bin/sh /share/init.sh
fi
echo "zt84-job: cannot mount the share"
echo o >/proc/sysrq-trigger
sleep 60
EOF
}

recipe_key() {
  { declare -f recipe_packages recipe_modules recipe_initramfs_init recipe_stage2 recipe_job_init build_guest
    echo "$suite"; } | sha256sum | cut -c1-16
}

# The Debian mirror this machine's apt uses (its sources list), for the guest's packages.
debian_mirror() {
  local m
  m=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    awk '/^deb / && $3 ~ /^(bookworm|stable)$/ { print $2; exit }
         /^URIs:/ { uri = $2 } /^Suites:/ && / (bookworm|stable)( |$)/ && uri != "" { print uri; exit }')
  [[ -n $m ]] || die "no Debian mirror for $suite in /etc/apt/sources.list*"
  echo "$m"
}

qemu_base() {
  echo qemu-system-i386 -M pc -accel tcg -cpu max,-smap -smp "${ZT84_GUEST_CPUS:-2}" -m 2048 \
    -nic none -display none -monitor none -no-reboot
}

build_guest() {
  local dir=$1 tmp=$1.tmp
  local start=$SECONDS
  rm -rf "$tmp"
  mkdir -p "$tmp/root" "$tmp/kernel" "$tmp/initramfs" "$tmp/busybox"
  local mirror
  mirror=$(debian_mirror)
  echo "windows-guest: first stage from $mirror"
  debootstrap --foreign --arch=i386 --variant=minbase --include="$(recipe_packages)" \
    "$suite" "$tmp/root" "$mirror" >"$tmp/debootstrap.log" 2>&1 ||
    { tail -20 "$tmp/debootstrap.log" >&2; die "debootstrap's first stage failed (log: $tmp/debootstrap.log)"; }

  # The kernel from the guest's own package, outside the root: the second stage installs neither
  # it nor initramfs-tools (whose initramfs this guest does not use, and which would take minutes).
  local archives=$tmp/root/var/cache/apt/archives kdeb
  kdeb=$(ls "$archives"/linux-image-[0-9]*-686_*.deb | head -1)
  [[ -f $kdeb ]] || die "no linux-image package among the guest's packages"
  dpkg-deb -x "$kdeb" "$tmp/kernel"
  sed -i -E 's/(^| )(linux-image-[^ ]*|initramfs-tools[^ ]*)( |$)/ /g; s/(^| )(linux-image-[^ ]*|initramfs-tools[^ ]*)( |$)/ /g' \
    "$tmp/root/debootstrap/base"
  local ver
  ver=$(basename "$(ls -d "$tmp/kernel/lib/modules"/*)")
  depmod -b "$tmp/kernel" "$ver"
  cp "$tmp/kernel/boot/vmlinuz-$ver" "$tmp/vmlinuz"

  # The initramfs: the guest's static busybox and the modules, in load order.
  dpkg-deb -x "$(ls "$archives"/busybox-static_*.deb | head -1)" "$tmp/busybox"
  mkdir -p "$tmp/initramfs/bin" "$tmp/initramfs/modules"
  cp "$tmp/busybox/bin/busybox" "$tmp/initramfs/bin/busybox"
  local n=10 path seen=" "
  while read -r _ path; do
    [[ $seen == *" $path "* ]] && continue
    seen+="$path "
    local name=${path##*/}
    case $name in
      *.ko) cp "$path" "$tmp/initramfs/modules/$n-$name" ;;
      *.ko.xz) xz -dc "$path" >"$tmp/initramfs/modules/$n-${name%.xz}" ;;
      *.ko.zst) zstd -qdc "$path" >"$tmp/initramfs/modules/$n-${name%.zst}" ;;
      *) die "module of an unknown kind: $path" ;;
    esac
    n=$((n + 1))
  done < <(for m in $(recipe_modules); do modprobe -d "$tmp/kernel" -S "$ver" --show-depends "$m"; done | grep '^insmod ')
  recipe_initramfs_init >"$tmp/initramfs/init"
  chmod +x "$tmp/initramfs/init"
  (cd "$tmp/initramfs" && find . | cpio -o -H newc --quiet | gzip -1) >"$tmp/initrd.img"

  # The root image; debootstrap may leave /proc as a link to the host's, a loop in the guest.
  rm -rf "$tmp/root/proc" && mkdir "$tmp/root/proc"
  recipe_stage2 >"$tmp/root/zt84-stage2.sh"
  recipe_job_init >"$tmp/root/zt84-job.sh"
  chmod +x "$tmp/root/zt84-stage2.sh" "$tmp/root/zt84-job.sh"
  truncate -s 6G "$tmp/root.img"
  mkfs.ext4 -q -F -L zt84root -d "$tmp/root" "$tmp/root.img"
  rm -rf "$tmp/root" "$tmp/kernel" "$tmp/busybox" "$tmp/initramfs"
  echo "windows-guest: first stage done in $((SECONDS - start)) s; second stage in the guest (log: $tmp/stage2.log)"

  # The first boot: the second stage and the Wine prefix, as PID 1.
  local boot=$SECONDS
  # shellcheck disable=SC2046
  timeout "${ZT84_GUEST_BUILD_TIMEOUT:-5400}" $(qemu_base) -kernel "$tmp/vmlinuz" -initrd "$tmp/initrd.img" \
    -append "console=ttyS0 zt_init=/zt84-stage2.sh panic=-1" \
    -drive "file=$tmp/root.img,format=raw,if=virtio,cache=unsafe" \
    -serial "file:$tmp/stage2.log" </dev/null || {
    tail -30 "$tmp/stage2.log" >&2
    die "the guest's first boot failed or timed out (log: $tmp/stage2.log)"
  }
  local status
  status=$(debugfs -R 'cat /zt84-stage2.status' "$tmp/root.img" 2>/dev/null || true)
  if [[ $status != ok ]]; then
    tail -30 "$tmp/stage2.log" >&2
    die "the guest's first boot did not finish: ${status:-no status} (log: $tmp/stage2.log)"
  fi
  echo "windows-guest: second stage done in $((SECONDS - boot)) s"
  {
    echo "built $(date -u +%FT%TZ) in $((SECONDS - start)) s (first boot $((SECONDS - boot)) s)"
    echo "kernel $ver; image $(du -h --apparent-size "$tmp/root.img" | cut -f1) sparse, $(du -h "$tmp/root.img" | cut -f1) used"
  } >"$tmp/BUILT"
  rm -rf "$dir"
  mv "$tmp" "$dir"
}

# ---- end of recipe -------------------------------------------------------------------------------

guest_dir() { echo "$cache_root/$(recipe_key)"; }

cmd_build() {
  local dir
  dir=$(guest_dir)
  if [[ -f $dir/BUILT ]]; then
    echo "windows-guest: reusing $dir ($(head -1 "$dir/BUILT"))" >&2
  else
    for t in qemu-system-i386 debootstrap mkfs.ext4 debugfs depmod modprobe cpio dpkg-deb; do
      command -v "$t" >/dev/null || die "needs $t (scripts/setup.sh installs it)"
    done
    mkdir -p "$cache_root"
    # One build at a time per cache.
    exec 9>"$cache_root/.lock"
    flock 9
    if [[ ! -f $dir/BUILT ]]; then
      echo "windows-guest: building $dir (about 20 to 40 minutes)" >&2
      build_guest "$dir" >&2
      cat "$dir/BUILT" >&2
    fi
    exec 9>&-
  fi
  echo "$dir"
}

# The run's PID 1, after the share is mounted: what a job needs, the job, power off.
job_init() {
  cat <<'EOF'
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
export WINEPREFIX=/root/.wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "zt84-job: booted after $(cut -d' ' -f1 /proc/uptime) s"
# One wineserver for the whole boot, warmed by one command: the one that lets a program that
# crashes end at once, with Wine's one-line report, instead of starting the debugger.
wineserver -p
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1
echo "zt84-job: wine warm after $(cut -d' ' -f1 /proc/uptime) s"
cd /share
sh /share/job.sh >/share/job.log 2>&1
echo $? >/share/job.status.tmp
mv /share/job.status.tmp /share/job.status
echo "zt84-job: job done after $(cut -d' ' -f1 /proc/uptime) s, status $(cat /share/job.status)"
wineserver -k 2>/dev/null
sync
cd /
umount /share 2>/dev/null
echo o >/proc/sysrq-trigger
sleep 60
EOF
}

cmd_run() {
  local share=$1 dir
  [[ -d $share && -f $share/job.sh ]] || die "run: $share/job.sh is missing"
  dir=$(cmd_build) || exit 2
  share=$(cd "$share" && pwd)
  rm -f "$share/job.status" "$share/job.log"
  job_init >"$share/init.sh"
  local log=$share/serial.log start=$SECONDS status=0
  # The guest goes with this script: stopped if the script is.
  # shellcheck disable=SC2046
  timeout --kill-after=10 "${ZT84_GUEST_RUN_TIMEOUT:-3600}" $(qemu_base) \
    -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img" \
    -append "console=ttyS0 zt_init=/zt84-job.sh panic=-1 quiet" \
    -drive "file=$dir/root.img,format=raw,if=virtio,cache=unsafe,snapshot=on" \
    -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
    -serial "file:$log" </dev/null &
  guest_pid=$!
  trap '((guest_pid > 0)) && kill "$guest_pid" 2>/dev/null' EXIT
  trap 'exit 130' INT TERM
  wait "$guest_pid" || status=$?
  guest_pid=0
  if ((status == 124 || status == 137)); then
    echo "windows-guest: the guest did not power off within ${ZT84_GUEST_RUN_TIMEOUT:-3600} s; its serial log ends:" >&2
    tail -20 "$log" | sed 's/^/  | /' >&2
    if [[ -s $share/job.log ]]; then
      echo "windows-guest: the job's output ends:" >&2
      tail -5 "$share/job.log" | sed 's/^/  | /' >&2
    fi
    return 124
  fi
  if [[ ! -f $share/job.status ]]; then
    echo "windows-guest: the guest stopped without finishing the job (qemu status $status); its serial log ends:" >&2
    tail -20 "$log" | sed 's/^/  | /' >&2
    return 2
  fi
  echo "windows-guest: ran in $((SECONDS - start)) s ($(grep -o 'booted after [0-9.]* s' "$log" | head -1))" >&2
  return "$(cat "$share/job.status")"
}

case ${1:-} in
  build) cmd_build ;;
  run) [[ $# -eq 2 ]] || die "usage: $0 run SHARE"; cmd_run "$2" ;;
  key) recipe_key ;;
  *) die "usage: $0 build | run SHARE | key" ;;
esac
