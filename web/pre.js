// Runs inside the game's module before the game starts: the data folder on the browser's
// IndexedDB, the first tap's duties (motion permission; sound, on every tap until it plays), and
// copying files back.
(function () {
  // The folder SDL names as the persistent data path in a page.
  var dataRoot = "/libsdl";
  // Each request to copy the data folder is numbered; a copy that finishes acknowledges every
  // request made before it started. A write is saved for good once "persistAcked" has reached
  // the "persistRequested" of its time (the page's test waits on that before a reload).
  var syncing = false, again = false;
  Module["persistRequested"] = 0;
  Module["persistAcked"] = 0;
  var copy = function () {
    var covers = Module["persistRequested"];
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("Storage: the data folder could not be saved to IndexedDB (" + err + ")");
      else if (covers > Module["persistAcked"]) {
        Module["persistAcked"] = covers;
        console.info("Storage: saved to IndexedDB (change " + covers + ")");
      }
      if (again) { again = false; copy(); }
    });
  };
  Module["persistFiles"] = function () {
    Module["persistRequested"]++;
    if (syncing) { again = true; return; }
    copy();
  };
  Module["preRun"] = Module["preRun"] || [];
  Module["preRun"].push(function () {
    FS.mkdir(dataRoot);
    FS.mount(IDBFS, {}, dataRoot);
    addRunDependency("data folder");
    FS.syncfs(true, function (err) {
      if (err) console.warn("Storage: the saved data could not be read from IndexedDB (" + err + "); starting afresh");
      removeRunDependency("data folder");
    });
  });
  // A page being hidden may never come back: what is in memory goes to IndexedDB now.
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden" && Module["persistFiles"]) Module["persistFiles"]();
  });
  window.addEventListener("pagehide", function () { Module["persistFiles"](); });

  // The first tap: phones that ask before showing tilt and shake (iOS) ask now, and the
  // audio context that the browser holds silent until a gesture is resumed.
  var asked = false;
  var onTap = function () {
    var resume = function () {
      var ctx = Module["SDL2"] && Module["SDL2"].audioContext;
      if (ctx && ctx.state === "suspended") ctx.resume();
    };
    resume();
    setTimeout(resume, 250);  // SDL may open its audio context just after the tap
    if (asked) return;
    asked = true;
    ["DeviceOrientationEvent", "DeviceMotionEvent"].forEach(function (name) {
      var E = window[name];
      if (E && typeof E.requestPermission === "function") {
        E.requestPermission().then(function (state) {
          if (state !== "granted") console.warn("Input: " + name + " permission " + state + "; tilt with the keys");
        }, function (e) { console.warn("Input: " + name + " permission failed (" + e + ")"); });
      }
    });
  };
  ["touchend", "mouseup", "keydown"].forEach(function (type) { window.addEventListener(type, onTap, true); });
})();
