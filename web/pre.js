// The page's side of the game: URL parameters become the player's command line, the data folder
// lives in IndexedDB, and window.tossbrawl lets a test read the run's report and files.
//   ?seed=N  ?autoplay=1&levels=N  ?mute=1  ?devOverlay=1  ?seconds=S  ?frames=N  ?fixedStep=1&dt=S  ?screen=WxH
//   ?renderScale=S|auto
//   ?shot=S (the frame at S seconds, as /out/shot.png)  ?stateHash=1 (/out/state_hash.txt)
//   ?store=set,Level,int,10 (the store tool on the page's data folder instead of the game: saved
//   progress set up for a test or a measurement)
//   ?headless=1 (the headless player, no drawing: the whole run inside the page's start, for comparing
//   a run with the native one)
(function () {
  var params = new URLSearchParams(location.search);
  var args = ['--content', '/content', '--data-dir', '/data', '--report', '/out/report.json'];
  var flags = { headless: '--headless', autoplay: '--autoplay', mute: '--mute', devOverlay: '--dev-overlay', fixedStep: '--fixed-step' };
  var values = { seed: '--seed', levels: '--levels', frames: '--frames', screen: '--screen', seconds: '--seconds', dt: '--dt', levelSeconds: '--level-seconds', renderScale: '--render-scale' };
  Object.keys(flags).forEach(function (k) { if (params.get(k) === '1') args.push(flags[k]); });
  Object.keys(values).forEach(function (k) { if (params.has(k)) args.push(values[k], params.get(k)); });
  if (params.has('shot')) args.push('--screenshot', params.get('shot') + ':/out/shot.png');
  if (params.get('stateHash') === '1') args.push('--state-hash', '/out/state_hash.txt');
  Module.arguments = params.has('store') ? ['store'].concat(params.get('store').split(','), ['--data-dir', '/data']) : args;

  var page = {
    ended: false,
    persistent: false, // the data folder is kept in IndexedDB
    syncs: 0,          // copies of the data folder to IndexedDB finished
    report: function () {
      try { return JSON.parse(FS.readFile('/out/report.json', { encoding: 'utf8' })); } catch (e) { return null; }
    },
    file: function (path) {
      try { return FS.readFile(path); } catch (e) { return null; }
    },
  };
  window.tossbrawl = page;

  // Copies the data folder to IndexedDB; one copy at a time, and one more when asked meanwhile.
  var syncing = false, again = false, warned = false;
  Module.persistData = function () {
    if (!page.persistent) return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err && !warned) { warned = true; console.warn('tossbrawl: progress could not be saved in the browser: ' + err); }
      if (!err) page.syncs++;
      if (again) { again = false; Module.persistData(); }
    });
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.persistData();
  });
  window.addEventListener('pagehide', Module.persistData);
  Module.onRunEnded = function () {
    page.ended = true;
    Module.persistData();
  };
  // A headless run or the store tool has ended when the program's start returns.
  if (params.get('headless') === '1' || params.has('store')) Module.postRun = (Module.postRun || []).concat(Module.onRunEnded);

  // The data folder comes back from IndexedDB before the game starts; without a usable IndexedDB
  // (private modes, storage switched off) the game plays on a folder in memory, with one message.
  Module.preRun = (Module.preRun || []).concat(function () {
    FS.mkdir('/data');
    FS.mkdir('/out');
    var inMemory = function (why) {
      console.warn('tossbrawl: the browser keeps no saved data (' + why + '); progress lasts while the page is open');
    };
    var idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb) { inMemory('no IndexedDB'); return; }
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('tossbrawl-data');
    FS.syncfs(true, function (err) {
      if (err) {
        FS.unmount('/data');
        inMemory(String(err));
      } else {
        page.persistent = true;
      }
      removeRunDependency('tossbrawl-data');
    });
  });
})();
