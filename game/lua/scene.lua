function start()
  print("scene start")
end
function init()
  print("scene init")
end
